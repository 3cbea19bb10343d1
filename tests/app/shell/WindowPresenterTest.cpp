/*
 * Tests the presenter that builds a window on first present and afterwards shows the same one
 * again. A counting factory supplies the content, so a rebuilt window would show as a second
 * count. The main window holds a tab widget, whose corner takes the settings gear, while the
 * settings window holds a plain field and so has no place for one. Accessories are added after a
 * present, because before it there is no window to carry them.
 */
#include "app/shell/WindowPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

// Counts the root views it makes, so a test sees whether a present rebuilt the window's content.
struct CountingFactory {
    // Shared by both factory functions, so with two presenters on one factory it counts the views
    // of both.
    int made = 0;
    WindowPresenter::RootViewFactory tabs() {
        // The lambda keeps a pointer to this object, so the factory must outlive the presenters
        // that may still call it. The tests declare it first for that reason.
        return [this] {
            ++made;
            auto* tabs = new QTabWidget;
            tabs->addTab(new QWidget, "Folders");
            tabs->addTab(new QWidget, "History");
            return tabs;
        };
    }
    WindowPresenter::RootViewFactory field() {
        return [this] {
            ++made;
            auto* field = new QLineEdit;
            field->setObjectName("draft");
            return field;
        };
    }
};

// The gear's click handler writes through the pointer, so the counter must live as long as the
// button can be clicked.
std::unique_ptr<QWidget> accessoryFor(std::string_view language, int* opened) {
    return settingsGearAccessory(settingsGearButton(
        language, [opened] { ++*opened; }, QIcon()));
}

TEST(WindowPresenterTest, TheTwoWindowsHaveTheirIdentifiersSizesAndResizing) {
    CountingFactory factory;
    auto main = WindowPresenter::makeMain(factory.tabs());
    auto settings = WindowPresenter::makeSettings(factory.field());
    EXPECT_EQ(main->window(), nullptr) << "made on first present, not before";

    main->present("Orrinel");
    WindowPresenter::openSettings(*settings, "en");

    const struct {
        WindowPresenter* presenter;
        const char* identifier;
        QSize size;
        bool resizable;
    } cases[] = {{main.get(), "main", QSize(780, 560), true},
                 {settings.get(), "settings", QSize(480, 620), false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.identifier);
        QWidget* window = row.presenter->window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->objectName(), row.identifier);
        EXPECT_EQ(window->size(), row.size);
        // A window of fixed size has equal minimum and maximum sizes, so the comparison is true
        // exactly for the row that is not resizable.
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), !row.resizable);
        if (row.resizable) {
            window->resize(900, 700);
            EXPECT_EQ(window->size(), QSize(900, 700));
        } else {
            EXPECT_EQ(window->maximumSize(), row.size);
        }
    }
    EXPECT_EQ(main->window()->windowTitle(), "Orrinel");
}

TEST(WindowPresenterTest, ClosingKeepsTheWindowAndPresentingAgainBringsBackTheSameOneWithItsDraft) {
    CountingFactory factory;
    auto settings = WindowPresenter::makeSettings(factory.field());
    WindowPresenter::openSettings(*settings, "en");
    QWidget* first = settings->window();
    auto* draft = first->findChild<QLineEdit*>("draft");
    ASSERT_NE(draft, nullptr);
    // Typed text lives only in the widget, so it would be lost if the next present built new
    // content.
    QTest::keyClicks(draft, "unsaved");

    EXPECT_TRUE(first->close());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(settings->window(), first) << "closing only hides";

    // Presenting has to undo a minimised state as well as a hidden one.
    first->showMinimized();
    WindowPresenter::openSettings(*settings, "de");
    EXPECT_EQ(settings->window(), first);
    EXPECT_EQ(factory.made, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(first->findChild<QLineEdit*>("draft")->text(), "unsaved");
}

TEST(WindowPresenterTest, TheSettingsTitleAndGearFollowTheLanguageExactly) {
    // The language must match exactly: "DE" differs in case and "de-CH" carries a region, so both
    // get the English word, as does the empty text.
    const struct {
        std::string_view language;
        const char* word;
    } cases[] = {{"de", "Einstellungen"}, {"fr", "Réglages"},    {"en", "Settings"},
                 {"DE", "Settings"},      {"de-CH", "Settings"}, {"", "Settings"}};
    CountingFactory factory;
    auto settings = WindowPresenter::makeSettings(factory.field());
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.language));
        const QString word = QString::fromUtf8(row.word);
        EXPECT_EQ(WindowPresenter::settingsTitle(row.language), "Orrinel " + word);
        WindowPresenter::openSettings(*settings, row.language);
        EXPECT_EQ(settings->window()->windowTitle(), "Orrinel " + word) << "retitled on every present";

        // Made with an empty click handler, since only the name and the texts are looked at.
        const auto gear = settingsGearButton(row.language, {}, QIcon());
        EXPECT_EQ(gear->objectName(), "open-settings-gear");
        EXPECT_EQ(gear->toolTip(), word);
        EXPECT_EQ(gear->accessibleName(), word);
    }
    EXPECT_EQ(factory.made, 1);
}

TEST(WindowPresenterTest, TheGearIsTheTabBarsCornerAndIsAddedOnceHoweverOftenTheWindowIsPresented) {
    CountingFactory factory;
    auto main = WindowPresenter::makeMain(factory.tabs());
    int opened = 0;
    main->addTitlebarAccessory(accessoryFor("en", &opened), 64);
    EXPECT_EQ(main->window(), nullptr) << "no window, no effect";

    // Twelve presents with a close after numbers 0, 3, 6 and 9 mix showing a hidden window with
    // presenting one that is already open. The last round, 11, leaves it open for the click below.
    for (int present = 0; present < 12; ++present) {
        main->present("Orrinel");
        main->addTitlebarAccessory(accessoryFor("en", &opened), 64);
        if (present % 3 == 0) {
            main->window()->close();
        }
    }
    QWidget* window = main->window();
    EXPECT_EQ(factory.made, 1);
    const auto gears = window->findChildren<QToolButton*>("open-settings-gear");
    // Thirteen accessories were offered, one before the window existed and twelve after, yet one
    // gear is found.
    ASSERT_EQ(gears.size(), 1);
    auto* tabs = window->findChild<QTabWidget*>();
    QWidget* corner = tabs->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->isAncestorOf(gears.front()));
    // The width is the 64 passed in with the accessory, while the height of 28 is not given by the
    // caller.
    EXPECT_EQ(corner->size(), QSize(64, 28));

    QTest::mouseClick(gears.front(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(WindowPresenterTest, AWindowWithoutATabBarGetsNoAccessory) {
    CountingFactory factory;
    auto settings = WindowPresenter::makeSettings(factory.field());
    settings->present("Orrinel Settings");
    int opened = 0;
    settings->addTitlebarAccessory(accessoryFor("en", &opened), 64);
    // The settings content is a line edit without tabs, so the accessory offered is not put into
    // the window.
    EXPECT_TRUE(settings->window()->findChildren<QToolButton*>("open-settings-gear").isEmpty());
}

TEST(WindowPresenterTest, ClosingTheMenuBarWindowClosesThePopoverButNoWindowOfOurOwn) {
    CountingFactory factory;
    auto main = WindowPresenter::makeMain(factory.tabs());
    main->present("Orrinel");

    // No popup is open at this point, so the call must leave the ordinary window alone.
    WindowPresenter::closeMenuBarWindow();
    EXPECT_TRUE(main->window()->isVisible()) << "the main window is not the popover";

    // The popup flag is what makes Qt report this widget as the active popup once it is shown,
    // which the assertion below makes sure of before the call.
    QWidget popover(nullptr, Qt::Popup);
    popover.resize(200, 200);
    popover.show();
    ASSERT_EQ(QApplication::activePopupWidget(), &popover);
    WindowPresenter::closeMenuBarWindow();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(main->window()->isVisible());
}

} // namespace
} // namespace orrinel
