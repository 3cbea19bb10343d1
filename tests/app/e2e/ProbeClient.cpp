/*
 * Exchanges JSON with a running program over a local socket, one line per request and one line per
 * answer. Every probe operation goes through ask, which blocks until an answer or a time limit, so
 * screen, tray and press differ only in the request they build and the fields they read back. A
 * screen answer becomes a ScreenState, whose lookups walk the window trees depth first and skip
 * hidden branches. The node pointers they return point into that ScreenState and last no longer
 * than it does.
 */
#include "ProbeClient.h"

#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace orrinel::testing {
namespace {

// Applied separately to sending and to receiving, so one request can block for about twice this
// long.
constexpr int answerLimitMs = 10000;

// The first visible node, depth first, that the test accepts.
const json::Value* firstIn(const json::Value& node, const std::function<bool(const json::Value&)>& accepts) {
    // A hidden node hides its whole subtree, even children marked visible. A node without the flag
    // counts as hidden too.
    if (json::boolean(node, "visible") != true) {
        return nullptr;
    }
    if (accepts(node)) {
        return &node;
    }
    if (const json::Value* children = json::field(node, "children"); children && children->is_array()) {
        for (const json::Value& child : *children) {
            if (const json::Value* found = firstIn(child, accepts)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Indents two spaces per tree level: name "save" with text "OK" at depth 2 gives four spaces, then
// save: "OK". A node with neither name nor text prints nothing but still adds a level for its
// children.
void describeInto(const json::Value& node, int depth, std::string& out) {
    if (json::boolean(node, "visible") != true) {
        return;
    }
    const std::string name = json::string(node, "name").value_or("");
    const std::string text = json::string(node, "text").value_or("");
    if (!name.empty() || !text.empty()) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + (name.empty() ? "·" : name);
        if (!text.empty()) {
            out += ": \"" + text + "\"";
        }
        out += '\n';
    }
    if (const json::Value* children = json::field(node, "children"); children && children->is_array()) {
        for (const json::Value& child : *children) {
            describeInto(child, depth + 1, out);
        }
    }
}

} // namespace

const json::Value* ScreenState::window(std::string_view name) const {
    for (const json::Value& window : m_windows) {
        if (json::string(window, "name") == name) {
            return &window;
        }
    }
    return nullptr;
}

const json::Value* ScreenState::windowHolding(std::string_view name) const {
    for (const json::Value& top : m_windows) {
        // The search starts at the window itself, so a window's own name matches as well.
        if (firstIn(top, [name](const json::Value& node) { return json::string(node, "name") == name; })) {
            return &top;
        }
    }
    return nullptr;
}

const json::Value* ScreenState::find(std::string_view name, std::string_view window) const {
    for (const json::Value& top : m_windows) {
        if (!window.empty() && json::string(top, "name") != window) {
            continue;
        }
        if (const json::Value* found = firstIn(
                top, [name](const json::Value& node) { return json::string(node, "name") == name; })) {
            return found;
        }
    }
    return nullptr;
}

// An absent widget and one without text both give an empty string; shows() tells them apart.
std::string ScreenState::text(std::string_view name, std::string_view window) const {
    const json::Value* node = find(name, window);
    if (!node) {
        return {};
    }
    // A shortened label keeps its whole text as its accessible name; buttons and fields show theirs whole.
    const std::string shown = json::string(*node, "text").value_or("");
    const auto accessible = json::string(*node, "accessibleName");
    if (accessible && shown.find("…") != std::string::npos) {
        return *accessible;
    }
    return shown;
}

bool ScreenState::showsText(std::string_view text, std::string_view window) const {
    for (const json::Value& top : m_windows) {
        if (!window.empty() && json::string(top, "name") != window) {
            continue;
        }
        if (firstIn(top, [text](const json::Value& node) {
                // Either match suffices, so a label shortened to "Quarterly re…" is still found by
                // its full accessible name.
                return json::string(node, "text") == text || json::string(node, "accessibleName") == text;
            })) {
            return true;
        }
    }
    return false;
}

QRect ScreenState::tab(int index, std::string_view window) const {
    for (const json::Value& top : m_windows) {
        if (!window.empty() && json::string(top, "name") != window) {
            continue;
        }
        const json::Value* bar = firstIn(top, [](const json::Value& node) { return node.contains("tabs"); });
        // An index beyond this window's first tab bar moves on to the next window: index 3 with
        // two tabs here can be answered by a later window.
        if (bar && index >= 0 && static_cast<std::size_t>(index) < bar->at("tabs").size()) {
            return geometry(bar->at("tabs")[static_cast<std::size_t>(index)]);
        }
    }
    return {};
}

std::string ScreenState::describe() const {
    std::string out;
    for (const json::Value& window : m_windows) {
        out += "window " + json::string(window, "name").value_or("?") + " \"" +
               json::string(window, "title").value_or("") + "\"\n";
        describeInto(window, 1, out);
    }
    return out;
}

// Reads x, y, width and height in that order; a missing or differently sized array gives an empty
// rectangle.
QRect ScreenState::geometry(const json::Value& node) {
    const json::Value* place = json::field(node, "geometry");
    if (!place || !place->is_array() || place->size() != 4) {
        return {};
    }
    return QRect((*place)[0].get<int>(), (*place)[1].get<int>(), (*place)[2].get<int>(),
                 (*place)[3].get<int>());
}

bool ProbeClient::connect(const std::string& socketPath, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        m_socket.connectToServer(QString::fromStdString(socketPath));
        if (m_socket.waitForConnected(200)) {
            return true;
        }
        // Checked only after a failed attempt, so even a limit of 0 tries once, and the last
        // attempt may overrun the limit.
        if (deadline.hasExpired()) {
            return false;
        }
        // Returns the socket to its unconnected state, which the next connectToServer needs. The
        // pause keeps the loop from spinning when attempts fail at once.
        m_socket.abort();
        QThread::msleep(50);
    }
}

std::optional<json::Value> ProbeClient::ask(const json::OrderedValue& request) {
    const auto line = json::dump(request);
    if (!line || m_socket.state() != QLocalSocket::ConnectedState) {
        return std::nullopt;
    }
    m_socket.write(QByteArray::fromStdString(*line) + '\n');
    if (!m_socket.waitForBytesWritten(answerLimitMs)) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline(answerLimitMs);
    // An answer may arrive in pieces, so the loop waits for a full line. The pieces share one
    // limit: if the first takes 4 s, about 6 s remain.
    while (!m_socket.canReadLine()) {
        if (deadline.hasExpired() || !m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return std::nullopt;
        }
    }
    return json::parse(m_socket.readLine().toStdString());
}

std::optional<ScreenState> ProbeClient::screen() {
    const auto answer = ask({{"op", "windows"}});
    if (!answer || json::boolean(*answer, "ok") != true) {
        return std::nullopt;
    }
    const json::Value* windows = json::field(*answer, "windows");
    // An empty window list is still a valid screen; only a missing or non-array field gives none.
    return windows && windows->is_array() ? std::optional(ScreenState(*windows)) : std::nullopt;
}

std::optional<ProbeClient::Tray> ProbeClient::tray() {
    const auto answer = ask({{"op", "tray"}});
    if (!answer || json::boolean(*answer, "ok") != true) {
        return std::nullopt;
    }
    // The tray's geometry sits on the answer itself, so the whole answer is passed as the node.
    return Tray{json::boolean(*answer, "available").value_or(false),
                json::boolean(*answer, "visible").value_or(false), ScreenState::geometry(*answer)};
}

bool ProbeClient::press(std::string_view name, std::string_view window) {
    json::OrderedValue request{{"op", "click"}, {"name", name}};
    // Without a window name the key is left out of the request instead of being sent empty.
    if (!window.empty()) {
        request["window"] = window;
    }
    const auto answer = ask(request);
    return answer && json::boolean(*answer, "ok") == true;
}

} // namespace orrinel::testing
