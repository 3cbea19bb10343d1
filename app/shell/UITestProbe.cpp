/*
 * Lets a test driver look at and operate the running interface over a local socket. accept() cuts
 * what arrives into lines, answer() parses each as JSON and picks the operation, and each request
 * gets one answer back. Questions about windows and the tray are answered on the spot from the
 * live widgets. Input and tray activation are only checked and queued, so "ok" there means that
 * the target was found, not that the input has had its effect. Queued input holds its target in a
 * QPointer, because handling an event may destroy the widget.
 */
#include "app/shell/UITestProbe.h"

#include "app/shell/AppModel.h"
#include "core/foundation/Json.h"
#include "core/foundation/Log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orrinel {
namespace {

using Ordered = json::OrderedValue;

// A request line longer than this is no driver's: the connection is dropped.
constexpr qint64 longestRequest = 1 << 20;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Passes the length along, since a string view need not end in a null character.
QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Written as [x, y, width, height]: a widget of 80 by 24 at (10, 20) becomes [10, 20, 80, 24].
Ordered rectangle(const QRect& rect) {
    return Ordered::array({rect.x(), rect.y(), rect.width(), rect.height()});
}

Ordered refusal(std::string_view error) {
    Ordered answer;
    answer["ok"] = false;
    answer["error"] = error;
    return answer;
}

Ordered accepted() {
    Ordered answer;
    answer["ok"] = true;
    return answer;
}

// What a person reads on the widget, by the kind of control it is.
void addTexts(const QWidget& widget, Ordered& node) {
    // None of these classes derives from another, so the order of the tests does not change the
    // result. A widget of any other kind gets no "text" at all.
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        node["text"] = utf8(label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        node["text"] = utf8(button->text());
        // A missing "checked" tells the driver that the button cannot be checked, as distinct from
        // one that is off.
        if (button->isCheckable()) {
            node["checked"] = button->isChecked();
        }
    } else if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        node["text"] = utf8(line->text());
        if (!line->placeholderText().isEmpty()) {
            node["placeholder"] = utf8(line->placeholderText());
        }
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
        node["text"] = utf8(edit->toPlainText());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        node["text"] = utf8(plain->toPlainText());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        node["text"] = utf8(combo->currentText());
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        // Each tab with its place, so that a driver can click it as a person would.
        Ordered titles = Ordered::array();
        for (int index = 0; index < tabs->count(); ++index) {
            // tabRect() is in the tab bar's own coordinates, so the corner is mapped and the size
            // kept: a tab at (80, 0) in a bar at (200, 100) on screen is reported at (280, 100).
            const QRect place = tabs->tabRect(index);
            titles.push_back(
                Ordered{{"text", utf8(tabs->tabText(index))},
                        {"geometry", rectangle(QRect(tabs->mapToGlobal(place.topLeft()), place.size()))}});
        }
        node["tabs"] = std::move(titles);
        node["current"] = tabs->currentIndex();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        node["text"] = utf8(group->title());
    }
}

// The widget and, when it is visible, its children; windows of their own are listed at the top level.
Ordered treeOf(const QWidget& widget) {
    Ordered node;
    node["name"] = utf8(widget.objectName());
    node["class"] = widget.metaObject()->className();
    addTexts(widget, node);
    if (!widget.accessibleName().isEmpty()) {
        node["accessibleName"] = utf8(widget.accessibleName());
    }
    node["visible"] = widget.isVisible();
    node["enabled"] = widget.isEnabled();
    node["geometry"] = rectangle(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
    if (widget.hasFocus()) {
        node["focus"] = true;
    }
    // A hidden widget still gets a node of its own with "visible" false; only what lies below it
    // is left out.
    if (widget.isVisible()) {
        Ordered children = Ordered::array();
        for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A dialog may be a child of the main window in Qt's object tree; without this test it
            // would be listed twice.
            if (!child->isWindow()) {
                children.push_back(treeOf(*child));
            }
        }
        if (!children.empty()) {
            node["children"] = std::move(children);
        }
    }
    return node;
}

// The visible top-level windows, the open popup first and then the active window: where a person looks.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> windows;
    const auto add = [&windows](QWidget* window) {
        // Accepts null, as there may be no popup or active window, and skips repeats, since both
        // of these turn up again among the top-level widgets.
        if (window && window->isVisible() && std::ranges::find(windows, window) == windows.end()) {
            windows.push_back(window);
        }
    };
    // findVisible() relies on this order: when an open popup and the window behind it both hold
    // the wanted name, the popup's widget is found.
    add(QApplication::activePopupWidget());
    add(QApplication::activeWindow());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        add(window);
    }
    return windows;
}

Ordered windowsAnswer() {
    Ordered windows = Ordered::array();
    for (const QWidget* window : visibleWindows()) {
        Ordered node = treeOf(*window);
        // These three keys are added to top-level nodes only; nodes further down come from
        // treeOf() alone.
        node["title"] = utf8(window->windowTitle());
        node["popup"] = window->windowType() == Qt::Popup;
        node["active"] = window->isActiveWindow();
        windows.push_back(std::move(node));
    }
    Ordered answer = accepted();
    answer["windows"] = std::move(windows);
    return answer;
}

// The first visible widget of that name, inside the named window when one is given.
QWidget* findVisible(const QString& name, const std::optional<std::string>& windowName) {
    for (QWidget* window : visibleWindows()) {
        if (windowName && utf8(window->objectName()) != *windowName) {
            continue;
        }
        // The window itself can be the target, and it comes before anything inside it.
        if (window->objectName() == name) {
            return window;
        }
        // The search goes through all levels, so it can meet a hidden page's widget of the same
        // name first; that one is passed over for a visible one.
        for (QWidget* widget : window->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
    }
    return nullptr;
}

void sendClick(const QPointer<QWidget>& widget) {
    // The click lands in the middle. QRect counts pixels from 0, so a widget of 100 by 30 is
    // clicked at (49, 14).
    const QPointF local = widget->rect().center();
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The press may already have destroyed the widget, for example by closing its window; the
    // pointer is then null and there is nothing to release.
    if (!widget) {
        return;
    }
    // The buttons argument is the state after the event: the left button is down after the press
    // and none is down after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void focus(QWidget* widget) {
    // A widget has the keyboard focus only while its window is active, so the window is asked to
    // come forward as well.
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

void sendKey(const QPointer<QWidget>& widget, QKeyCombination combination, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
    QApplication::sendEvent(widget, &press);
    // A key such as Return can close the window on the press alone, so the target is looked at
    // again before the release.
    if (!widget) {
        return;
    }
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
    QApplication::sendEvent(widget, &release);
}

} // namespace

bool UITestProbe::isWanted(const QStringList& arguments) {
    return arguments.contains(qtext(AppModel::uiTestArgument)) || arguments.contains(qtext(liveRunArgument));
}

// Null means either that no probe was asked for or that it could not listen; listen() logs the
// second case.
std::unique_ptr<UITestProbe> UITestProbe::openIfWanted(const QStringList& arguments,
                                                       const std::string& folder, QSystemTrayIcon* tray) {
    if (!isWanted(arguments)) {
        return nullptr;
    }
    auto probe = std::make_unique<UITestProbe>(qtext(folder + "/" + std::string(socketName)), tray);
    if (!probe->listen()) {
        return nullptr;
    }
    return probe;
}

UITestProbe::UITestProbe(QString socketPath, QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_tray(tray) {}

UITestProbe::~UITestProbe() = default;

bool UITestProbe::listen() {
    // Only this instance uses the name inside its private folder: a socket left there is from a crash.
    QLocalServer::removeServer(m_socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        log::error("shell", "the UI-test probe cannot listen on {}: {}", utf8(m_socketPath),
                   utf8(server->errorString()));
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &UITestProbe::accept);
    // Kept only once it listens, so a failed listen() leaves no server behind.
    m_server = std::move(server);
    log::notice("shell", "UI-test probe listening on {}", utf8(m_socketPath));
    return true;
}

void UITestProbe::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One readyRead may bring several requests, which are answered in the order they came;
            // an unfinished line waits in the buffer for the rest.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(longestRequest + 1).trimmed();
                socket->write(QByteArray::fromStdString(answer(line.toStdString())) + '\n');
            }
            // After the loop the buffer holds no complete line, so more than 1048576 bytes here
            // belong to a single overlong one.
            if (socket->bytesAvailable() > longestRequest) {
                socket->abort();
            }
        });
    }
}

std::string UITestProbe::answer(std::string_view request) {
    const auto parsed = json::parse(request);
    // A line that does not parse and an object without an "op" both leave this empty and get the
    // same refusal.
    const auto op = parsed ? json::string(*parsed, "op") : std::nullopt;
    Ordered reply;
    if (!op) {
        reply = refusal("a request is one JSON object with an \"op\"");
    } else if (*op == "windows") {
        reply = windowsAnswer();
    } else if (*op == "tray") {
        reply = accepted();
        reply["available"] = QSystemTrayIcon::isSystemTrayAvailable();
        reply["visible"] = m_tray && m_tray->isVisible();
        // Without a tray icon the request still succeeds, with "visible" false and the rectangle
        // [0, 0, 0, 0].
        reply["geometry"] = rectangle(m_tray ? m_tray->geometry() : QRect());
    } else if (*op == "activate-tray") {
        if (!m_tray) {
            reply = refusal("there is no tray icon");
        } else {
            // After the answer: what the click opens may run an event loop of its own.
            QMetaObject::invokeMethod(
                this, [tray = m_tray] { Q_EMIT tray->activated(QSystemTrayIcon::Trigger); },
                Qt::QueuedConnection);
            reply = accepted();
        }
    } else if (*op == "click" || *op == "type" || *op == "key") {
        const auto name = json::string(*parsed, "name");
        QWidget* const widget = name ? findVisible(qtext(*name), json::string(*parsed, "window")) : nullptr;
        const auto text = json::string(*parsed, "text");
        // A sequence can hold several combinations, but only the first is sent below: "Ctrl+K,
        // Ctrl+S" presses Ctrl+K alone.
        const QKeySequence key(qtext(json::string(*parsed, "key").value_or("")));
        // The widget is checked first, so a "type" request with both an unknown name and no text
        // is refused for the name.
        if (!widget) {
            reply = refusal("no visible widget named \"" + name.value_or("") + "\"");
        } else if (*op == "type" && !text) {
            reply = refusal("\"type\" needs a \"text\"");
        } else if (*op == "key" && key.isEmpty()) {
            reply = refusal("\"key\" needs a \"key\" such as \"Return\"");
        } else {
            // The input goes in after the answer, as a person's would: a click that opens a modal dialog runs
            // its event loop without holding the driver up.
            QPointer<QWidget> target(widget);
            QMetaObject::invokeMethod(
                this,
                [target, op = *op, text = qtext(text.value_or("")), key] {
                    // The widget may have gone between the answer and this turn of the event loop;
                    // the input is then dropped, although the driver has already been told "ok".
                    if (!target) {
                        return;
                    }
                    if (op == "click") {
                        sendClick(target);
                        return;
                    }
                    focus(target);
                    if (op == "key") {
                        sendKey(target, key[0], QString());
                        return;
                    }
                    // Goes by code point, not by UTF-16 unit: a letter followed by a character
                    // outside the basic plane is three units but two key presses.
                    for (const char32_t point : text.toUcs4()) {
                        // Each key may close the widget, so the pointer is tested before every
                        // character.
                        if (!target) {
                            return;
                        }
                        // The character travels as the event's text, which is what Qt's text
                        // fields insert, so no key code has to be worked out for it.
                        sendKey(target, QKeyCombination(Qt::Key_unknown), QString::fromUcs4(&point, 1));
                    }
                },
                Qt::QueuedConnection);
            reply = accepted();
        }
    } else {
        reply = refusal("unknown op \"" + *op + "\"");
    }
    // If the reply cannot be written as JSON, the fixed text stands in, so the driver is not left
    // waiting for a line.
    return json::dump(reply).value_or(R"({"ok":false,"error":"the answer is not valid UTF-8"})");
}

} // namespace orrinel
