#include "tests/support/fake-model-server/FakeModelScript.h"

#include "core/foundation/Json.h"

namespace orrinel::testing {
namespace {

constexpr const char* fieldNames[] = {"title", "sender", "subject", "amount", "date"};

std::string* fieldOf(FakeModelScript::Fields& fields, std::string_view name) {
    if (name == "title") {
        return &fields.title;
    }
    if (name == "sender") {
        return &fields.sender;
    }
    if (name == "subject") {
        return &fields.subject;
    }
    if (name == "amount") {
        return &fields.amount;
    }
    if (name == "date") {
        return &fields.date;
    }
    return nullptr;
}

Expected<FakeModelScript::Fields, std::string> readFields(const json::Value& value, std::string_view where) {
    if (!value.is_object()) {
        return unexpected(std::string(where) + " is not an object");
    }
    FakeModelScript::Fields fields;
    for (const auto& [name, text] : value.items()) {
        std::string* field = fieldOf(fields, name);
        if (!field) {
            return unexpected(std::string(where) + " has the unknown field \"" + name + "\"");
        }
        if (!text.is_string()) {
            return unexpected(std::string(where) + " field \"" + name + "\" is not a text");
        }
        *field = text.get<std::string>();
    }
    return fields;
}

} // namespace

Expected<FakeModelScript, std::string> FakeModelScript::fromJsonText(std::string_view text) {
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object()) {
        return unexpected(std::string("the script is not a JSON object"));
    }
    FakeModelScript script;
    if (const json::Value* model = json::field(*parsed, "model")) {
        if (!model->is_string() || model->get<std::string>().empty()) {
            return unexpected(std::string("\"model\" is not a non-empty text"));
        }
        script.model = model->get<std::string>();
    }
    if (const json::Value* answers = json::field(*parsed, "answers")) {
        if (!answers->is_array()) {
            return unexpected(std::string("\"answers\" is not a list"));
        }
        for (const json::Value& answer : *answers) {
            const auto when = answer.is_object() ? json::string(answer, "when") : std::nullopt;
            const json::Value* fields = answer.is_object() ? json::field(answer, "fields") : nullptr;
            if (!when || when->empty() || !fields) {
                return unexpected(std::string("an answer lacks a non-empty \"when\" or its \"fields\""));
            }
            auto read = readFields(*fields, "the answer for \"" + *when + "\"");
            if (!read) {
                return unexpected(read.error());
            }
            std::string holdUntil;
            if (const json::Value* hold = json::field(answer, "holdUntil")) {
                if (!hold->is_string() || hold->get<std::string>().empty()) {
                    return unexpected("the answer for \"" + *when + "\" has a \"holdUntil\" that is no path");
                }
                holdUntil = hold->get<std::string>();
            }
            script.answers.push_back({*when, std::move(*read), std::move(holdUntil)});
        }
    }
    if (const json::Value* fallback = json::field(*parsed, "default")) {
        auto read = readFields(*fallback, "the default");
        if (!read) {
            return unexpected(read.error());
        }
        script.fallback = std::move(*read);
    }
    return script;
}

FakeModelScript::Choice FakeModelScript::choose(std::string_view userMessage) const {
    for (const Answer& answer : answers) {
        if (userMessage.find(answer.when) != std::string_view::npos) {
            return {answer.fields, answer.when, answer.holdUntil};
        }
    }
    return {fallback, std::nullopt, {}};
}

std::string FakeModelScript::modelsBody() const {
    json::OrderedValue listing;
    listing["object"] = "list";
    listing["data"] = json::OrderedValue::array();
    listing["data"].push_back({{"id", model}, {"object", "model"}, {"owned_by", "fake-model-server"}});
    return listing.dump();
}

std::string FakeModelScript::completionBody(const Fields& fields) const {
    json::OrderedValue content;
    Fields copy = fields;
    for (const char* name : fieldNames) {
        content[name] = *fieldOf(copy, name);
    }
    json::OrderedValue message;
    message["role"] = "assistant";
    message["content"] = content.dump();
    json::OrderedValue choice;
    choice["index"] = 0;
    choice["message"] = std::move(message);
    choice["finish_reason"] = "stop";
    json::OrderedValue completion;
    completion["id"] = "chatcmpl-fake";
    completion["object"] = "chat.completion";
    completion["created"] = 0;
    completion["model"] = model;
    completion["choices"] = json::OrderedValue::array();
    completion["choices"].push_back(std::move(choice));
    return completion.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string FakeModelScript::streamBody(const Fields& fields) const {
    json::OrderedValue delta;
    delta["content"] = fields.title;
    json::OrderedValue choice;
    choice["index"] = 0;
    choice["delta"] = std::move(delta);
    json::OrderedValue event;
    event["id"] = "chatcmpl-fake";
    event["object"] = "chat.completion.chunk";
    event["model"] = model;
    event["choices"] = json::OrderedValue::array();
    event["choices"].push_back(std::move(choice));
    return "data: " + event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
           "\n\ndata: [DONE]\n\n";
}

bool FakeModelScript::wantsStream(std::string_view requestBody) {
    const auto parsed = json::parse(requestBody);
    return parsed && parsed->is_object() && json::boolean(*parsed, "stream") == true;
}

std::string FakeModelScript::userMessage(std::string_view requestBody) {
    const auto parsed = json::parse(requestBody);
    const json::Value* messages = parsed && parsed->is_object() ? json::field(*parsed, "messages") : nullptr;
    if (!messages || !messages->is_array()) {
        return {};
    }
    std::string text;
    for (const json::Value& message : *messages) {
        if (!message.is_object() || json::string(message, "role") != "user") {
            continue;
        }
        if (const auto content = json::string(message, "content")) {
            text += *content;
        } else if (const json::Value* parts = json::field(message, "content"); parts && parts->is_array()) {
            for (const json::Value& part : *parts) {
                if (const auto partText = part.is_object() ? json::string(part, "text") : std::nullopt) {
                    text += *partText;
                }
            }
        }
    }
    return text;
}

} // namespace orrinel::testing
