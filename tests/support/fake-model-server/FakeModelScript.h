#pragma once

#include "core/foundation/Expected.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel::testing {

// What the fake model server answers: the five name fields, chosen by a text the prompt holds.
//
// Script file, JSON:
//   {"model": "fake-model",
//    "answers": [{"when": "Stadtwerke Bern", "fields": {"title": "Invoice", "sender": "Stadtwerke Bern",
//    ...}, "holdUntil": "/tmp/run/release-invoice"}], "default": {"title": "", ...}}
// The first answer whose "when" occurs in the user's message is given; else the default; a field left out is
// the empty text. An answer with "holdUntil" is given only once a file exists at that path, so that a run can
// keep the program waiting on one file for as long as it likes. A chat that asks for its answer as a stream
// of events, as a caption model's does, is answered with the chosen answer's title as its text.
struct FakeModelScript {
    struct Fields {
        std::string title;
        std::string sender;
        std::string subject;
        std::string amount;
        std::string date;
        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Answer {
        std::string when;
        Fields fields;
        std::string holdUntil; // empty: answered at once
        friend bool operator==(const Answer&, const Answer&) = default;
    };

    std::string model = "fake-model";
    std::vector<Answer> answers;
    Fields fallback;

    // The error names what in the text is not a script.
    static Expected<FakeModelScript, std::string> fromJsonText(std::string_view text);

    // The answer for a chat request's body; the matched "when", or none for the default.
    struct Choice {
        Fields fields;
        std::optional<std::string> matched;
        std::string holdUntil;
    };
    Choice choose(std::string_view userMessage) const;

    // The model listing of "/v1/models".
    std::string modelsBody() const;
    // A whole chat completion whose message is the fields as one JSON object.
    std::string completionBody(const Fields& fields) const;
    // A streamed chat completion whose text is the fields' title, in one event, then the end of the stream.
    std::string streamBody(const Fields& fields) const;
    // Whether a chat request body asks for a streamed answer.
    static bool wantsStream(std::string_view requestBody);
    // The user's message of a chat request body; empty when the body holds none.
    static std::string userMessage(std::string_view requestBody);
};

} // namespace orrinel::testing
