#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orrinel::testing {

// What a scenario's state dump says a person should see, read back from the dump's text: the same text
// `orrinel-scenario` prints, rendered in the language of the run.
struct ScenarioDump {
    struct Banner {
        std::string kind;                 // the dump's label: "model", "paused", "power" or "thermal"
        std::string title;                // the banner's first line
        std::vector<std::string> details; // the lines between the title and the count or the button
        std::optional<std::string> count; // "2 files are waiting."
        bool hasButton = false;           // the model banner offers a button
    };
    struct Entry {
        std::string originalName;
        std::string newName;
        std::string undoState; // "undoable", "undone" or "unavailable"
    };

    std::string text; // the whole dump, for failure messages
    std::vector<std::string> folders;
    std::optional<Banner> model;     // none while the model is available
    std::optional<Banner> readiness; // none while renaming runs
    std::vector<Entry> history;      // newest first
    std::string historyLine;         // the line that stands in for an empty or switched-off history
    bool historyOff = false;
    bool paused = false;
    int renamed = 0;
    int leftAlone = 0;

    // The scenario run headless as the UI-test mode runs it (no photo captioned), its dump rendered in
    // `language` and read back.
    static ScenarioDump of(const std::string& scenario, const std::string& language);
    static ScenarioDump parse(const std::string& text);
};

} // namespace orrinel::testing
