/*
 * Checks when the main and settings windows are made, shown and reused. The app receives factories
 * that return plain widgets and count their calls, so a count of one after several openings proves
 * that a window was kept and not built again. Tests act through the app's own calls or a click on
 * the gear, then look at the window each presenter holds, which is null until it is first needed.
 */
#include "app/shell/OrrinelApp.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

class OrrinelAppTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so the app must not outlive it; each test keeps its app
    // as a local variable.
    OrrinelApp::Parts parts() {
        OrrinelApp::Parts parts;
        parts.mainRootView = [this] {
            ++m_mainViews;
            return new QTabWidget;
        };
        parts.settingsRootView = [this] {
            ++m_settingsViews;
            return new QWidget;
        };
        parts.language = [this] { return m_language; };
        return parts;
    }

    int m_mainViews = 0;
    int m_settingsViews = 0;
    // Read through a callback, so a test can change the language after the app has been made.
    std::string m_language = "en";
};

TEST_F(OrrinelAppTest, ReopenWithNoWindowShownBringsUpTheMainWindowWithOneGearEveryTime) {
    OrrinelApp app(parts());
    for (int reopen = 0; reopen < 10; ++reopen) {
        SCOPED_TRACE(reopen);
        EXPECT_TRUE(app.reopen());
        QWidget* main = app.mainPresenter().window();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->windowTitle(), "Orrinel");
        // Looked for on each round, because a gear added at every showing would make this count
        // grow with each reopen.
        EXPECT_EQ(main->findChildren<QToolButton*>("open-settings-gear").size(), 1);
        // Leaves no window shown for the next round, while the view count after the loop shows
        // that the closed window is brought back, not replaced.
        main->close();
    }
    EXPECT_EQ(m_mainViews, 1);
}

TEST_F(OrrinelAppTest, ReopenLooksPastTheTrayIconsOwnWindow) {
    // What Qt shows for the icon under an XEmbed tray host: a frameless top-level that bypasses the window
    // manager.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    // Shown before the reopen, so there is a visible top-level widget that could be mistaken for
    // an open window.
    trayIcon.show();
    OrrinelApp app(parts());
    EXPECT_TRUE(app.reopen());
    ASSERT_NE(app.mainPresenter().window(), nullptr);
    EXPECT_TRUE(app.mainPresenter().window()->isVisible());
}

TEST_F(OrrinelAppTest, ReopenWhileAWindowIsShownMakesAndShowsNothingElse) {
    OrrinelApp app(parts());
    app.openSettings();
    EXPECT_TRUE(app.reopen());
    EXPECT_EQ(app.mainPresenter().window(), nullptr) << "the settings window was already up";
    EXPECT_TRUE(app.settingsPresenter().window()->isVisible());

    // The roles are now swapped: the main window is up and the settings window is closed, and
    // reopening must leave it closed.
    app.presentMainWindow();
    app.settingsPresenter().window()->close();
    EXPECT_TRUE(app.reopen());
    EXPECT_EQ(m_mainViews, 1);
    EXPECT_EQ(m_settingsViews, 1);
    EXPECT_FALSE(app.settingsPresenter().window()->isVisible());
}

TEST_F(OrrinelAppTest, TheGearOpensTheSettingsWindowTitledInTheAppliedLanguage) {
    OrrinelApp app(parts());
    app.presentMainWindow();
    // Changed after the main window exists but before the settings window does, so the German
    // title shows that the language is not fixed when the app is made.
    m_language = "de";
    auto* gear = app.mainPresenter().window()->findChild<QToolButton*>("open-settings-gear");
    ASSERT_NE(gear, nullptr);
    QTest::mouseClick(gear, Qt::LeftButton);
    QWidget* settings = app.settingsPresenter().window();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->objectName(), "settings");
    EXPECT_EQ(settings->windowTitle(), "Orrinel Einstellungen");
}

} // namespace
} // namespace orrinel
