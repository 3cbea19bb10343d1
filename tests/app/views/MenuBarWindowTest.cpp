/*
 * Checks where the tray popup lands, when a click opens or closes it, and what closing does to a
 * name being typed in it. Placement is tested as plain geometry without a window; the other tests
 * build a Tray, which starts a model on a named scenario and puts a popup over it. Clicks go in
 * through toggle() and outside presses through pressOutside(), while the popup reads the time from
 * Tray::now. That value moves only when a test adds to it, so the interval between a close and the
 * next click is exact however long the event loop takes.
 */
#include "app/views/MenuBarWindow.h"

#include "app/shell/AppModel.h"
#include "app/views/NameEditor.h"
#include "core/model/Strings.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/QtTestApplication.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

TEST(MenuBarWindowPlacement, StandsAtTheIconInsideTheAvailableArea) {
    const QSize popup(322, 300);
    const QRect screen(0, 0, 1920, 1080);
    const QRect belowTopPanel(0, 28, 1920, 1052);
    const QRect aboveBottomPanel(0, 0, 1920, 1040);
    struct Case {
        const char* label;
        QRect icon;
        // Filled in only for the cases with an empty icon rectangle, where the popup goes to the
        // pointer instead.
        QPoint cursor;
        QRect available;
        QPoint topLeft;
    };
    // QRect::center() rounds down, so an icon at x 1000 that is 20 wide has its centre at 1009,
    // and 1009 - 161 gives the left edge 848. The gap to the icon is 4: one that covers y 100 to
    // 119 puts the popup at 124. Over the bottom panel the gap alone would give 1050 - 4 - 300 =
    // 746, which is pulled up to 740 so that the popup ends at the panel.
    const std::vector<Case> cases = {
        {"a top panel: below the icon, centred on it", {1000, 4, 20, 20}, {}, belowTopPanel, {848, 28}},
        {"a bottom panel: above the icon, kept above the panel",
         {1000, 1050, 24, 24},
         {},
         aboveBottomPanel,
         {850, 1040 - 300}},
        {"the icon at the right end: kept inside", {1890, 4, 20, 20}, {}, belowTopPanel, {1920 - 322, 28}},
        {"the icon at the left end: kept inside", {2, 1050, 24, 24}, {}, aboveBottomPanel, {0, 1040 - 300}},
        {"a panel inside the area still leaves room", {1000, 100, 20, 20}, {}, screen, {848, 124}},
        {"no icon geometry: at the pointer", {}, {600, 10}, belowTopPanel, {600 - 161, 28}},
        {"no icon geometry, pointer at the bottom right",
         {},
         {1919, 1079},
         screen,
         {1920 - 322, 1079 - 4 - 300}},
        {"a left panel: beside it", {4, 500, 24, 24}, {}, QRect(40, 0, 1880, 1080), {40, 528}},
        {"taller than the area: its top stays inside",
         {1000, 4, 20, 20},
         {},
         QRect(0, 28, 1920, 200),
         {848, 28}},
        {"no screen: at the icon as it is", {1000, 4, 20, 20}, {}, QRect(), {848, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QPoint at = MenuBarWindow::placement(c.icon, c.cursor, popup, c.available);
        EXPECT_EQ(at, c.topLeft);
        // A null area gives no bounds to check, and a popup 300 high cannot lie within an area 200
        // high, so those two cases check the exact position alone.
        if (!c.available.isNull() && c.available.height() >= popup.height()) {
            EXPECT_TRUE(c.available.contains(QRect(at, popup)));
        }
    }
}

// The real application over the harness with its tray popup, on a clock the test moves.
struct Tray {
    explicit Tray(const std::string& scenario = "still-writing", std::size_t renames = 0) {
        model = AppModel::makeUITest({{"ORRINEL_SCENARIO", scenario}});
        bool started = false;
        model->start([&] { started = true; });
        EXPECT_TRUE(testing::processEventsUntil([&] { return started; }));
        // Waiting for the count alone would leave later renames running; waiting until the model
        // is idle as well keeps the entries still while a test reads and edits the first one.
        if (renames > 0) {
            EXPECT_TRUE(testing::processEventsUntil([&] { return model->journal().count() >= renames; }));
            EXPECT_TRUE(testing::processEventsUntil(
                [&] { return !model->isWorking() && model->workByFolder().empty(); }));
        }
        MenuBarPopover::Actions actions;
        actions.openMainWindow = [this] { ++mainWindowOpened; };
        // Both callbacks capture this, so a Tray has to stay where it was built; its unique_ptr
        // members and declared destructor keep it from being copied or moved.
        window = std::make_unique<MenuBarWindow>(*model, std::move(actions), [this] { return now; });
    }
    // The popup goes first, while the model and the clock it was given are still alive.
    ~Tray() { window.reset(); }

    // A press outside the popup, as on the tray icon: the popup closes itself on it.
    void pressOutside() {
        // The point is relative to the popup's own top left corner, so (-20, -20) is outside it at
        // any size. The release follows so that no button stays down for the next step.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(-20, -20));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(-20, -20));
    }
    bool exposed() { return QTest::qWaitForWindowExposed(window.get()); }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point(100s);
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MenuBarWindow> window;
    int mainWindowOpened = 0;
};

TEST(MenuBarWindow, AClickTogglesThePopupAndTheClickThatClosedItDoesNotReopenIt) {
    Tray tray;
    MenuBarWindow& window = *tray.window;
    const QRect icon(300, 0, 22, 22);

    window.toggle(icon);
    ASSERT_TRUE(tray.exposed());
    EXPECT_EQ(QApplication::activePopupWidget(), &window);
    EXPECT_EQ(window.objectName(), "popover");
    EXPECT_NE(window.findChild<QPushButton*>("open-orrinel"), nullptr);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowType(), Qt::Popup);

    // The tray says the icon was clicked while the popup is open: it closes.
    window.toggle(icon);
    EXPECT_FALSE(window.isVisible());
    // Clicked again a moment later: that is the same click as far as the popup knows.
    tray.now += 50ms;
    // The clock stands 50 ms after the close, so this toggle is swallowed. That also uses up the
    // guard: the next toggle opens the popup although the clock has not moved.
    window.toggle(icon);
    EXPECT_FALSE(window.isVisible());
    // The next click opens it.
    window.toggle(icon);
    EXPECT_TRUE(window.isVisible());

    struct Case {
        const char* label;
        std::chrono::milliseconds activationAfter;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"the press on the icon closed it; its activation follows at once", 0ms, false},
        {"the activation comes a little late", 250ms, false},
        {"a new click after the guard", MenuBarWindow::justClosed + 1ms, true},
        {"a new click much later", 5s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The first case arrives with the popup still open from the toggle above, so open() also
        // has to leave an open popup visible.
        window.open(icon);
        ASSERT_TRUE(tray.exposed());
        ASSERT_TRUE(window.isVisible());
        tray.pressOutside();
        ASSERT_FALSE(window.isVisible());
        tray.now += c.activationAfter;
        window.toggle(icon);
        EXPECT_EQ(window.isVisible(), c.opens);
        window.close();
        // Carries the clock well past the guard, so that no case inherits the close of the one
        // before.
        tray.now += 10s;
    }
}

TEST(MenuBarWindow, OpensAtTheIconOrThePointerInsideTheScreen) {
    Tray tray;
    MenuBarWindow& window = *tray.window;
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();

    // right() is the last pixel inside the area, so the second icon starts 10 pixels before it
    // and, being 22 wide, runs past the edge: the popup has to move left and stand above. The
    // empty rectangle is the case without icon geometry.
    for (const QRect& icon : {QRect(available.center().x(), available.top(), 22, 22),
                              QRect(available.right() - 10, available.bottom() - 22, 22, 22), QRect()}) {
        SCOPED_TRACE(QString("%1,%2").arg(icon.x()).arg(icon.y()).toStdString());
        window.open(icon);
        ASSERT_TRUE(tray.exposed());
        // The placement test fixes the numbers; this one checks that open() works from the
        // window's final size, the screen's available area and the pointer. The pointer is read
        // after opening, so it must not move in between when the icon is empty.
        EXPECT_EQ(window.pos(), MenuBarWindow::placement(icon, QCursor::pos(), window.size(), available));
        EXPECT_TRUE(available.contains(window.frameGeometry()));
        EXPECT_EQ(window.popover()->visibleFrameHeight(), available.height());
        window.close();
        tray.now += 10s;
    }
    // The popover is 320 wide inside its border.
    EXPECT_EQ(window.popover()->width(), MenuBarPopover::columnWidth);
}

TEST(MenuBarWindow, OpeningTheMainWindowClosesThePopup) {
    Tray tray;
    MenuBarWindow& window = *tray.window;
    window.toggle(QRect(300, 0, 22, 22));
    ASSERT_TRUE(tray.exposed());
    // The action supplied by Tray only counts, so the popup has to close by itself when the button
    // is clicked.
    QTest::mouseClick(window.findChild<QPushButton*>("open-orrinel"), Qt::LeftButton);
    EXPECT_EQ(tray.mainWindowOpened, 1);
    EXPECT_FALSE(window.isVisible());
}

// A name being typed when the popup closes on a press outside it is renamed; Escape inside the popup reverts
// the name and leaves the popup open.
TEST(MenuBarWindow, ClosingThePopupCommitsANameAndEscapeOnlyRevertsIt) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "a press outside");
        // A fresh Tray for each round keeps the rename committed by the outside press out of the
        // journal that the Escape round compares.
        Tray tray("ordinary-downloads", 3);
        MenuBarWindow& window = *tray.window;
        AppModel& model = *tray.model;
        const JournalEntry entry = model.journal().entries.front();
        window.toggle(QRect(300, 0, 22, 22));
        ASSERT_TRUE(tray.exposed());
        auto* editor = window.findChild<NameEditor*>("popover-name-0");
        ASSERT_NE(editor, nullptr);
        editor->setFocus(Qt::MouseFocusReason);
        editor->selectAll();
        // With the file's extension, which the model would keep anyway.
        const std::string typed =
            "Typed before closing" + std::filesystem::path(entry.newName).extension().string();
        QTest::keyClicks(editor, QString::fromStdString(typed));
        if (escape) {
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(editor->text(), QString::fromStdString(entry.newName));
            // Nothing signals that a rename was not asked for, so the event loop runs for 150 ms
            // to let an unwanted one reach the journal before the comparison.
            QTest::qWait(150);
            EXPECT_EQ(model.journal().entries.front(), entry);
            // A second Escape, with no name being edited, closes the popup.
            QTest::keyClick(&window, Qt::Key_Escape);
            EXPECT_FALSE(window.isVisible());
            QTest::qWait(150);
            EXPECT_EQ(model.journal().entries.front(), entry);
        } else {
            tray.pressOutside();
            EXPECT_FALSE(window.isVisible());
            // The new name arrives through the event loop, so it is waited for and not read
            // straight after the close.
            EXPECT_TRUE(testing::processEventsUntil(
                [&] { return model.journal().entries.front().currentName() == typed; }));
        }
    }
}

} // namespace
} // namespace orrinel
