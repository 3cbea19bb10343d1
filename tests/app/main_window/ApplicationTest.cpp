#include "app/Application.h"

#include "app/main_window/MainWindow.h"
#include "app/shell/WindowPresenter.h"
#include "core/model/Strings.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/QtTestApplication.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrinel {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The program as the UI-test mode composes it, once its start-up has ended. Offscreen there is no tray
// host, so the main window is up.
std::unique_ptr<Application> composed(AppModel::Environment environment) {
    environment.emplace("ORRINEL_SCENARIO", "still-writing");
    bool started = false;
    auto application = Application::compose(AppModel::makeUITest(environment), [&] { started = true; });
    EXPECT_TRUE(testing::processEventsUntil([&] { return started; }));
    return application;
}

bool shows(QWidget* window) {
    return window && window->isVisible();
}

// Ctrl+Q, the Linux desktops' Quit keys, in the main window and in the settings window: the model's quit
// path, as the popover's Quit takes it, so that the program can be quit without a tray icon.
TEST(Application, CtrlQInTheMainAndTheSettingsWindowQuitsThroughTheModel) {
    struct Case {
        const char* name;
        std::function<QWidget*(Application&)> window;
    };
    const std::vector<Case> cases = {
        {"main", [](Application& app) { return app.app->mainPresenter().window(); }},
        {"settings",
         [](Application& app) {
             app.app->openSettings();
             return app.app->settingsPresenter().window();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto application = composed({});
        QWidget* window = c.window(*application);
        ASSERT_TRUE(shows(window));
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Q);
        EXPECT_FALSE(application->model->isQuitting()) << "a plain Q is typing";
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(application->model->isQuitting());
    }
}

// The gear follows the language as every view does: switched to German with the main window open, its
// tooltip and accessible name are German, and presenting the window again adds no second gear.
TEST(Application, TheGearTakesTheNewLanguage) {
    const auto application = composed({{"ORRINEL_LANGUAGE", "en"}});
    QWidget* main = application->app->mainPresenter().window();
    ASSERT_TRUE(shows(main));
    const auto gears = [&] { return main->findChildren<QWidget*>("open-settings-gear"); };
    ASSERT_EQ(gears().size(), 1);
    EXPECT_EQ(gears().front()->toolTip(), qt(Strings::settingsTab("en")));
    for (const std::string language : {"de", "fr"}) {
        SCOPED_TRACE(language);
        Settings settings = application->model->settings();
        settings.language = language;
        bool applied = false;
        application->model->applySettings(settings, [&] { applied = true; });
        ASSERT_TRUE(testing::processEventsUntil([&] { return applied; }));
        application->app->presentMainWindow();
        ASSERT_EQ(gears().size(), 1);
        EXPECT_EQ(gears().front()->toolTip(), qt(Strings::settingsTab(language)));
        EXPECT_EQ(gears().front()->accessibleName(), qt(Strings::settingsTab(language)));
    }
}

// After the welcome, a person with no folder yet is shown where to begin: the main window, on the Folders
// tab's empty state, however the welcome was closed. With a folder watched already nothing more opens.
TEST(Application, AFirstStartWithNoFolderOpensTheFoldersTabOnceTheWelcomeCloses) {
    struct Case {
        const char* name;
        bool folders;
        bool byButton;
        bool opens;
    };
    for (const Case& c : {Case{"no folder, Get started", false, true, true},
                          Case{"no folder, close button", false, false, true},
                          Case{"a folder, Get started", true, true, false}}) {
        SCOPED_TRACE(c.name);
        AppModel::Environment environment{{"ORRINEL_FIRST_RUN", "1"}};
        if (!c.folders) {
            environment.emplace("ORRINEL_NO_FOLDERS", "1");
        }
        const auto application = composed(environment);
        QWidget* welcome = application->firstRun->window();
        ASSERT_TRUE(shows(welcome));
        // Offscreen the main window opened for want of a tray; a person on a panel would not see it.
        QWidget* main = application->app->mainPresenter().window();
        ASSERT_TRUE(main);
        auto* tabs = main->findChild<MainWindow*>();
        ASSERT_TRUE(tabs);
        tabs->select(MainWindow::Tab::history);
        main->close();
        if (c.byButton) {
            QTest::mouseClick(welcome->findChild<QPushButton*>("first-run-accept"), Qt::LeftButton);
            ASSERT_TRUE(testing::processEventsUntil([&] { return !application->firstRun->window(); }));
        } else {
            welcome->close();
        }
        if (c.opens) {
            ASSERT_TRUE(testing::processEventsUntil([&] { return main->isVisible(); }));
            EXPECT_EQ(tabs->selection(), MainWindow::Tab::folders);
            const auto* empty = main->findChild<QLabel*>("no-folders");
            ASSERT_TRUE(empty);
            EXPECT_TRUE(empty->isVisibleTo(main));
        } else {
            testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
            EXPECT_FALSE(main->isVisible());
        }
    }
}

} // namespace
} // namespace orrinel
