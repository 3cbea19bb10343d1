/*
 * Exercises the probe that lets a UI test look at the application's widgets and act on them
 * through JSON requests. Most checks call answer() directly on a small window, and the last test
 * sends the same kind of lines through the local socket. A request is answered first and its
 * action follows from the event loop, so the tests run events before they look for an effect.
 * Answers are snapshots: a change to a widget shows up in the next request, not in a value already
 * parsed.
 */
#include "app/shell/UITestProbe.h"

#include "core/foundation/Json.h"
#include "support/QtApplication.h"
#include "tests/support/TemporaryFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>

namespace orrinel {
namespace {

using namespace orrinel::testing;

// Calls the probe without a socket. An answer that does not parse is recorded as a failure and
// replaced by an empty object, so the lookups that follow find nothing and the test can go on.
json::Value ask(UITestProbe& probe, std::string_view request) {
    const auto answer = json::parse(probe.answer(request));
    EXPECT_TRUE(answer.has_value()) << request;
    return answer.value_or(json::Value::object());
}

// The node of that objectName anywhere in the answer's trees.
const json::Value* findNode(const json::Value& node, std::string_view name) {
    // Searches depth first and returns the first match, a node before its descendants. The pointer
    // leads into the given tree, so the answer must outlive it. A temporary answer will do only
    // where the result is compared with nullptr in the same expression.
    if (json::string(node, "name") == name) {
        return &node;
    }
    // The top of an answer holds its nodes under "windows" and a widget holds its own under
    // "children", so one loop serves both levels.
    for (const char* key : {"windows", "children"}) {
        if (const json::Value* list = json::field(node, key); list && list->is_array()) {
            for (const json::Value& child : *list) {
                if (const json::Value* found = findNode(child, name)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

// A small window of named controls, shown on the offscreen screen.
struct ProbedWindow {
    ProbedWindow() {
        window.setObjectName("probed-window");
        window.setWindowTitle("Probed");
        auto* layout = new QVBoxLayout(&window);
        greeting = new QLabel("Grüezi", &window);
        greeting->setObjectName("greeting");
        greeting->setAccessibleName("Greeting");
        press = new QPushButton("Press", &window);
        press->setObjectName("press");
        field = new QLineEdit(&window);
        field->setObjectName("field");
        hidden = new QPushButton("Hidden", &window);
        hidden->setObjectName("hidden");
        // An explicit hide on a child lasts when its parent is shown, so this button stays
        // invisible inside a visible window.
        hidden->hide();
        tabs = new QTabBar(&window);
        tabs->setObjectName("tabs");
        tabs->addTab("Ordner");
        tabs->addTab("Verlauf");
        layout->addWidget(tabs);
        layout->addWidget(greeting);
        layout->addWidget(press);
        layout->addWidget(field);
        layout->addWidget(hidden);
        window.show();
        processEventsUntil([this] { return window.isVisible(); });
    }

    // Owns the controls below, which are its children and are deleted with it. The raw pointers
    // are valid as long as this structure lives.
    QWidget window;
    QLabel* greeting;
    QPushButton* press;
    QLineEdit* field;
    QPushButton* hidden;
    QTabBar* tabs;
};

TEST(UITestProbe, OpensOnlyForTheUITestOrLiveRunArgumentGivenWhole) {
    // The argument must match whole and in case, at any place after the program name. A value
    // added with =1, lower case or a dropped dash makes it a different argument.
    const struct {
        QStringList arguments;
        bool wanted;
    } cases[] = {
        {{"orrinel"}, false},
        {{"orrinel", "-OrrinelUITestMode"}, true},
        {{"orrinel", "--verbose", "-OrrinelUITestMode"}, true},
        {{"orrinel", "-OrrinelUITestMode=1"}, false},
        {{"orrinel", "-orrineluitestmode"}, false},
        {{"orrinel", "OrrinelUITestMode"}, false},
        {{"orrinel", "-OrrinelLiveProbe"}, true},
        {{"orrinel", "-OrrinelLiveProbe=1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each case gets a fresh folder, so an entry left by an earlier accepted case cannot make
        // a refused one look accepted.
        TemporaryFolder folder;
        const auto probe = UITestProbe::openIfWanted(c.arguments, folder.path(), nullptr);
        EXPECT_EQ(UITestProbe::isWanted(c.arguments), c.wanted);
        EXPECT_EQ(probe != nullptr, c.wanted);
        EXPECT_EQ(std::filesystem::exists(folder / "uitest-probe"), c.wanted)
            << "nothing listens in live mode";
    }
}

TEST(UITestProbe, ListsVisibleWindowsWithWhatEachControlShows) {
    ProbedWindow shown;
    // The path plays no part here, as the requests go straight to answer().
    UITestProbe probe("unused", nullptr);
    const json::Value answer = ask(probe, R"({"op":"windows"})");
    EXPECT_EQ(json::boolean(answer, "ok"), true);

    const json::Value* window = findNode(answer, "probed-window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(json::string(*window, "title"), "Probed");
    EXPECT_EQ(json::boolean(*window, "popup"), false);

    const json::Value* greeting = findNode(answer, "greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(json::string(*greeting, "class"), "QLabel");
    EXPECT_EQ(json::string(*greeting, "text"), "Grüezi");
    EXPECT_EQ(json::string(*greeting, "accessibleName"), "Greeting");
    EXPECT_EQ(json::boolean(*greeting, "visible"), true);
    const json::Value* geometry = json::field(*greeting, "geometry");
    ASSERT_TRUE(geometry && geometry->is_array() && geometry->size() == 4);
    // Geometry is x, y, width and height, with the position in global screen coordinates. The
    // label's own origin therefore has to be mapped before comparing.
    const QPoint origin = shown.greeting->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ((*geometry)[0].get<int>(), origin.x());
    EXPECT_EQ((*geometry)[1].get<int>(), origin.y());
    EXPECT_EQ((*geometry)[2].get<int>(), shown.greeting->width());

    // Tabs have no widget of their own: each comes with its text and place.
    ASSERT_NE(findNode(answer, "tabs"), nullptr);
    const json::Value* tabs = json::field(*findNode(answer, "tabs"), "tabs");
    ASSERT_TRUE(tabs && tabs->is_array() && tabs->size() == 2);
    EXPECT_EQ(json::string((*tabs)[1], "text"), "Verlauf");
    const QRect second = shown.tabs->tabRect(1);
    // A tab's rectangle is relative to the tab bar, so its corner is mapped through the bar to
    // reach the same global coordinates.
    EXPECT_EQ((*tabs)[1]["geometry"][0].get<int>(), shown.tabs->mapToGlobal(second.topLeft()).x());
    EXPECT_GT((*tabs)[1]["geometry"][0].get<int>(), (*tabs)[0]["geometry"][0].get<int>());

    shown.press->setEnabled(false);
    const json::Value later = ask(probe, R"({"op":"windows"})");
    ASSERT_NE(findNode(later, "press"), nullptr);
    EXPECT_EQ(json::boolean(*findNode(later, "press"), "enabled"), false);
    ASSERT_NE(findNode(later, "hidden"), nullptr);
    // A hidden control inside a visible window is still listed, marked as not visible. A hidden
    // window, checked below, is left out altogether.
    EXPECT_EQ(json::boolean(*findNode(later, "hidden"), "visible"), false);

    shown.window.hide();
    EXPECT_EQ(findNode(ask(probe, R"({"op":"windows"})"), "probed-window"), nullptr)
        << "hidden windows are not listed";
}

TEST(UITestProbe, ClicksTypesAndPressesKeysOnVisibleControlsAfterAnswering) {
    ProbedWindow shown;
    int pressed = 0;
    int returned = 0;
    QObject::connect(shown.press, &QPushButton::clicked, [&pressed] { ++pressed; });
    QObject::connect(shown.field, &QLineEdit::returnPressed, [&returned] { ++returned; });
    UITestProbe probe("unused", nullptr);

    EXPECT_EQ(json::boolean(ask(probe, R"({"op":"click","name":"press"})"), "ok"), true);
    // No events have run since the request, so a count of 1 here would mean that the click
    // happened inside answer().
    EXPECT_EQ(pressed, 0) << "the click comes after the answer";
    EXPECT_TRUE(processEventsUntil([&] { return pressed == 1; }));

    // Old text shows whether Ctrl+A took effect: if the selection failed, the typed text would be
    // added to "old" and not replace it.
    shown.field->setText("old");
    EXPECT_EQ(json::boolean(ask(probe, R"({"op":"key","name":"field","key":"Ctrl+A"})"), "ok"), true);
    EXPECT_EQ(json::boolean(ask(probe, R"({"op":"type","name":"field","text":"Zürich 📄"})"), "ok"), true);
    EXPECT_EQ(json::boolean(ask(probe, R"({"op":"key","name":"field","key":"Return"})"), "ok"), true);
    // Return was asked for last, so once it has arrived the selection and the typing queued before
    // it should be done, and the text can be checked without another wait.
    EXPECT_TRUE(processEventsUntil([&] { return returned == 1; }));
    EXPECT_EQ(shown.field->text().toStdString(), "Zürich 📄");
    EXPECT_TRUE(shown.field->hasFocus());

    // Each refusal names its cause. The second case asks for an existing button in a window of
    // another name, so the window narrows the search and the widget counts as not found.
    const struct {
        const char* request;
        const char* error;
    } refused[] = {
        {R"({"op":"click","name":"hidden"})", "no visible widget named \"hidden\""},
        {R"({"op":"click","name":"press","window":"other-window"})", "no visible widget named \"press\""},
        {R"({"op":"click"})", "no visible widget named \"\""},
        {R"({"op":"type","name":"field"})", "\"type\" needs a \"text\""},
        {R"({"op":"key","name":"field","key":""})", "\"key\" needs a \"key\" such as \"Return\""},
        {R"({"op":"fly"})", "unknown op \"fly\""},
        {R"(windows)", "a request is one JSON object with an \"op\""},
        {R"({"name":"press"})", "a request is one JSON object with an \"op\""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.request);
        const json::Value answer = ask(probe, c.request);
        EXPECT_EQ(json::boolean(answer, "ok"), false);
        EXPECT_EQ(json::string(answer, "error"), c.error);
    }
    // Runs whatever a refused request might have queued. Without this turn of the loop a wrongly
    // posted click would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 1) << "a refused request does nothing";
}

TEST(UITestProbe, AnswersEachLineOverItsSocketAndActsAsATrayClick) {
    TemporaryFolder folder;
    QSystemTrayIcon tray;
    int activations = 0;
    QObject::connect(&tray, &QSystemTrayIcon::activated, [&activations](QSystemTrayIcon::ActivationReason r) {
        // Any other reason adds 100, so a total of 1 can only come from exactly one Trigger.
        activations += r == QSystemTrayIcon::Trigger ? 1 : 100;
    });
    const auto probe = UITestProbe::openIfWanted({"orrinel", "-OrrinelUITestMode"}, folder.path(), &tray);
    ASSERT_NE(probe, nullptr);

    QLocalSocket socket;
    socket.connectToServer(probe->socketPath());
    ASSERT_TRUE(processEventsUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    // Two requests in one write, the second split across two: each line gets its own answer, in order.
    socket.write("{\"op\":\"tray\"}\n{\"op\":\"activate");
    // Pushes the first part out before the rest is written, so that the probe may see an
    // unfinished line and has to keep it until its end arrives.
    socket.flush();
    socket.write("-tray\"}\n");
    QByteArray received;
    // Bytes can arrive in pieces of any size, so they are gathered until two line ends are in. The
    // split below then gives the two answers and an empty last element.
    ASSERT_TRUE(processEventsUntil([&] {
        received += socket.readAll();
        return received.count('\n') == 2;
    }));
    const QList<QByteArray> lines = received.split('\n');
    const auto trayAnswer = json::parse(lines[0].toStdString());
    ASSERT_TRUE(trayAnswer.has_value());
    EXPECT_EQ(json::boolean(*trayAnswer, "ok"), true);
    EXPECT_EQ(json::boolean(*trayAnswer, "available"), false) << "offscreen has no tray host";
    EXPECT_EQ(json::boolean(*trayAnswer, "visible"), false);
    EXPECT_EQ(lines[1].toStdString(), R"({"ok":true})");
    EXPECT_TRUE(processEventsUntil([&] { return activations == 1; }));
}

} // namespace
} // namespace orrinel
