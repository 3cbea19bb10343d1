#pragma once

#include "core/foundation/Json.h"

#include <QLocalSocket>
#include <QRect>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel::testing {

// What the program shows at one moment, as its UI-test probe reports it: the visible windows and their
// widget trees.
class ScreenState {
public:
    ScreenState() = default;
    explicit ScreenState(json::Value windows) : m_windows(std::move(windows)) {}

    // The visible top-level window of that objectName.
    const json::Value* window(std::string_view name) const;
    // The visible top-level window that holds a visible widget of that objectName.
    const json::Value* windowHolding(std::string_view name) const;
    // The first visible widget of that objectName, inside the named window when one is given.
    const json::Value* find(std::string_view name, std::string_view window = {}) const;
    bool shows(std::string_view name, std::string_view window = {}) const { return find(name, window); }
    // The widget's whole text: its accessible name where the text is shortened for its room, else its text.
    std::string text(std::string_view name, std::string_view window = {}) const;
    // Whether any visible widget shows exactly this text (or has it as its accessible name).
    bool showsText(std::string_view text, std::string_view window = {}) const;
    // The place of a tab of the first visible tab bar; an empty rectangle when there is none.
    QRect tab(int index, std::string_view window = {}) const;
    // Every text shown anywhere, for failure messages.
    std::string describe() const;

    static QRect geometry(const json::Value& node);

private:
    json::Value m_windows = json::Value::array();
};

// One connection to the probe of a running program.
class ProbeClient {
public:
    // Connects, retrying while the program is still starting; false when nothing answers in time.
    bool connect(const std::string& socketPath, int milliseconds);
    // One request, one answer; none when the program did not answer in time.
    std::optional<json::Value> ask(const json::OrderedValue& request);

    std::optional<ScreenState> screen();
    struct Tray {
        bool available = false;
        bool visible = false;
        QRect geometry;
    };
    std::optional<Tray> tray();
    // The probe's own input, for what xdotool cannot reach (a control scrolled out of sight).
    bool press(std::string_view name, std::string_view window = {});

private:
    QLocalSocket m_socket;
};

} // namespace orrinel::testing
