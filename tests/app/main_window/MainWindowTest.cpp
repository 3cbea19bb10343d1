/*
 * Drives the main window with mouse and key events over a model in its UI-test composition, and
 * checks both what the window shows and what the model, its store and its journal hold. Most tests
 * call open(), which seeds the store, makes and shows the window, starts the model and waits until
 * start-up has ended. Widgets are then found by object name, and the number at the end of such a
 * name is the position of a card or row. Operations finish later, so a test acts, waits with
 * until(), and calls settle() before claiming that nothing happened.
 */
#include "app/main_window/MainWindow.h"

#include "app/Application.h"
#include "app/main_window/ElidedLabel.h"
#include "app/main_window/FolderCard.h"
#include "app/main_window/FoldersTab.h"
#include "app/main_window/HistoryRow.h"
#include "app/main_window/HistoryTab.h"
#include "app/main_window/ModelActions.h"
#include "app/main_window/NewFolderSheet.h"
#include "app/shell/FileViewer.h"
#include "app/shell/WindowPresenter.h"
#include "app/views/BannerBox.h"
#include "app/views/NameEditor.h"
#include "app/views/NoticeLine.h"
#include "app/views/RowStack.h"
#include "app/views/SettingsView.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Strings.h"
#include "harness/Scenario.h"
#include "tests/app/main_window/support/ScriptedActions.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RecordingWidgetChanges.h"
#include "tests/support/ScreenPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

namespace orrinel {
namespace {

using ViewStyle::qt;

// The codes that have a translation of their own. Tests loop over them to compare shown text with
// Strings. A code added here also needs an entry in the table of literal titles in the empty-state
// test, because that table is read with at(), which throws for an unknown key.
const std::vector<std::string> languages{"en", "fr", "de"};

// The language whose texts the window is expected to show for a configured code. The comparison is
// exact: "fr" stays "fr", while "FR", "de-CH" and the empty string all come out as "en".
std::string spoken(const std::string& language) {
    return language == "fr" || language == "de" ? language : "en";
}

// Makes an enabled folder with a fresh random id on each call, so that two folders stay distinct
// even under the same name. The path is text put together from the name; nothing here creates a
// directory for it.
WatchedFolder folderNamed(const std::string& name) {
    WatchedFolder folder;
    folder.id = Uuid::random();
    folder.name = name;
    folder.displayPath = "/home/user/" + name;
    folder.isEnabled = true;
    folder.renamesExistingFiles = true;
    return folder;
}

// The application's model in its UI-test composition, started, with the main window made as the program makes
// it: through MainWindow::factory over ModelActions, so that every control runs the model's own operation.
struct Opened {
    // The order of these two members matters. Members are destroyed in reverse order, so the
    // window, whose actions refer to the model, goes before the model does.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;

    // Searches all descendants, hidden ones too, and gives null when no widget has both the name
    // and the type. The type is part of the question: "history-name-0" is a NameEditor while that
    // line can be edited and an ElidedLabel while it is struck through, so a lookup with the wrong
    // type finds nothing.
    template <class T = QWidget> T* find(const QString& name) const { return window->findChild<T*>(name); }
    template <class T = QWidget> T* find(const std::string& name) const { return find<T>(qt(name)); }
    // A string literal matches this overload exactly, so the compiler does not have to choose
    // between converting it to QString and converting it to std::string.
    template <class T = QWidget> T* find(const char* name) const { return find<T>(QString::fromUtf8(name)); }
    // A control shown now (not merely present in a hidden part).
    template <class T = QWidget> T* shown(const QString& name) const {
        // Visibility is judged relative to the window, so a widget on the tab that is not selected
        // gives null, and a test must select the History tab before it asks for its controls. A
        // row that is merely scrolled out of the view still counts as shown.
        T* widget = find<T>(name);
        return widget && widget->isVisibleTo(window.get()) ? widget : nullptr;
    }
    template <class T = QWidget> T* shown(const std::string& name) const { return shown<T>(qt(name)); }
    template <class T = QWidget> T* shown(const char* name) const {
        return shown<T>(QString::fromUtf8(name));
    }
    FoldersTab* folders() const { return window->foldersTab(); }
    HistoryTab* history() const { return window->historyTab(); }
    // Waits for the model's operations to reach the window.
    bool until(const std::function<bool()>& condition) const {
        // The result has to be checked by the caller, since the wait can end without the condition
        // having come true. Events run during the wait, so widgets may be made, renamed or
        // deleted; a condition that depends on such a widget should look it up again inside the
        // lambda.
        return testing::processEventsUntil(condition);
    }
};

// Gathers what open() needs before the model starts: the environment that selects scenario and
// language, folders to put into the store, and the journal size to wait for.
struct Launch {
    explicit Launch(AppModel::Environment environment, std::vector<WatchedFolder> stored = {})
        : environment(std::move(environment)), stored(std::move(stored)) {}

    AppModel::Environment environment;
    // Folders in the store before the model starts (the scenario's folder is then not seeded).
    std::vector<WatchedFolder> stored;
    // How many renames the scenario makes at start-up. It has to match the scenario, as with the 3
    // that go with "ordinary-downloads": left at 0 there, the wait in open() could be satisfied
    // before the renames have arrived, and the test would begin in the middle of them.
    std::size_t journalEntries = 0;
};

// Builds a running application around the given set-up. The scenario is put in with emplace, which
// leaves a value the caller has already chosen. The steps are checked with EXPECT, because a
// function that returns a value cannot use ASSERT; after a failed step the caller still gets the
// window, and the test goes on with the failure recorded.
std::unique_ptr<Opened> open(Launch setup) {
    auto opened = std::make_unique<Opened>();
    // Files that are still being written unless told otherwise: nothing is renamed behind the test's back.
    setup.environment.emplace("ORRINEL_SCENARIO", "still-writing");
    opened->model = AppModel::makeUITest(setup.environment);
    AppModel& model = *opened->model;
    // Stored folders go straight into the store, past the picker and the sheet, and before
    // start(), so that the model finds them there as if they had been kept from an earlier run.
    for (const WatchedFolder& folder : setup.stored) {
        EXPECT_TRUE(model.store()->addFolder(folder));
    }
    // The factory's lambda needs the model behind an object that is still being filled. A plain
    // pointer does: Opened lives on the heap, and returning the unique_ptr moves the ownership,
    // not the object, so the address stays valid.
    Opened* raw = opened.get();
    const auto factory =
        MainWindow::factory(model, [raw] { return std::make_unique<ModelActions<>>(*raw->model); });
    // The factory hands out its window through a more general pointer type, hence the cast. From
    // here on the unique_ptr owns the window.
    opened->window.reset(static_cast<MainWindow*>(factory()));
    opened->window->resize(780, 560);
    opened->window->show();
    // Keyboard focus belongs to the active window. Without this, hasFocus() and
    // QApplication::focusWidget() could not answer as the focus tests below expect.
    QApplication::setActiveWindow(opened->window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened->window.get()));
    bool started = false;
    model.start([&] { started = true; });
    // The callback writes to a local variable, so this function must not return before the
    // callback has run. The started flag alone is not enough either: the first pump may still be
    // at work, and its results would then arrive during the test.
    EXPECT_TRUE(opened->until([&] { return started && !model.isPumping(); }));
    EXPECT_TRUE(opened->until([&] { return model.journal().count() == setup.journalEntries; }))
        << model.journal().count() << " entries";
    return opened;
}

// The usual way in for a test that needs only a language and perhaps a few settings. No folders
// are stored by hand and the journal is expected to be empty, so a scenario that renames files at
// start-up has to go through Launch with its number of entries.
std::unique_ptr<Opened> open(const std::string& language, AppModel::Environment environment = {}) {
    environment.emplace("ORRINEL_LANGUAGE", language);
    return open(Launch{std::move(environment)});
}

// Lets queued work of the model run out, where a test checks that nothing happened.
void settle() {
    // The condition is never true, so events are processed for the whole 150 ms. A check made
    // after it proves only that nothing happened within that time; where a change is expected,
    // until() is the better choice, as it ends as soon as the change is there.
    testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
}

// ---- Main window and Folders tab

TEST(MainWindow, TabsAreLabelledInTheSettingsLanguageAndOnlyExactCodesTranslate) {
    // The last three codes resemble supported ones or are empty, and must fall back to English.
    // For "de-CH", spoken() gives "en", so the first tab has to carry Strings::foldersTab("en")
    // and not the German label.
    for (const std::string language : {"en", "fr", "de", "FR", "de-CH", ""}) {
        SCOPED_TRACE(language);
        auto opened = open(language);
        EXPECT_EQ(opened->window->tabs()->tabText(0), qt(Strings::foldersTab(spoken(language))));
        EXPECT_EQ(opened->window->tabs()->tabText(1), qt(Strings::historyTab(spoken(language))));
        EXPECT_EQ(opened->window->selection(), MainWindow::Tab::folders);
        // Two labels are compared with literals, because comparing with Strings alone would also
        // pass if Strings returned the same language for each code.
        if (language == "fr") {
            EXPECT_EQ(opened->window->tabs()->tabText(0), "Dossiers");
            EXPECT_EQ(opened->window->tabs()->tabText(1), "Historique");
        }
    }
}

// What an element of the Folders tab's stack is, for reading the order at a glance.
std::string elementOf(QWidget* widget) {
    // The checks run from widget type to object name and stop at the first match. For a card the
    // folder's name is added, so that the order of several cards can be compared as plain text.
    if (const auto* card = dynamic_cast<FolderCard*>(widget)) {
        return "card:" + card->folder().name;
    }
    if (dynamic_cast<NoticeLine*>(widget)) {
        return "notice";
    }
    if (widget->objectName() == "no-folders") {
        return "empty";
    }
    if (widget->objectName() == "add-folder") {
        return "add";
    }
    if (dynamic_cast<BannerView*>(widget)) {
        // A banner is recognised by the named widget inside it, and the element is the part of
        // that name before the first hyphen: "readiness-banner" is cut at position 9 to
        // "readiness", and "model-banner" at position 5 to "model".
        for (const char* banner : {"readiness-banner", "model-banner"}) {
            if (widget->findChild<QWidget*>(banner)) {
                return std::string(banner).substr(0, std::string(banner).find('-'));
            }
        }
        // There can be an access banner for more than one folder at the same time, so its text
        // goes into the element. That is what tells the banners apart and lets a test check their
        // order.
        if (const auto* access = widget->findChild<QLabel*>("folder-access-banner")) {
            return "access:" + access->text().toStdString();
        }
    }
    // A widget that fits none of the cases is reported with a question mark and its object name.
    // An unexpected element therefore makes the comparison fail with a readable name in place of
    // being passed over.
    return "?" + widget->objectName().toStdString();
}

// Reads the stack from top to bottom as text, at this moment and without waiting. A test compares
// this directly where the tab must already be up to date, and uses stackBecomes() where changes
// may still be on their way.
std::vector<std::string> stackOf(const Opened& opened) {
    std::vector<std::string> elements;
    for (QWidget* widget : opened.folders()->shownStack()) {
        elements.push_back(elementOf(widget));
    }
    return elements;
}

// The stack once the model's start-up work (the first pump, access checks) has reached the tab.
::testing::AssertionResult stackBecomes(const Opened& opened, const std::vector<std::string>& expected) {
    // The whole stack is compared on each poll, so a state that matches only in part does not end
    // the wait. When the time runs out, the stack is read once more for the message, for example
    // "shown: card:Downloads | add | ".
    if (opened.until([&] { return stackOf(opened) == expected; })) {
        return ::testing::AssertionSuccess();
    }
    std::string shown;
    for (const std::string& element : stackOf(opened)) {
        shown += element + " | ";
    }
    return ::testing::AssertionFailure() << "shown: " << shown;
}

// Pressing Add folder… and then Add folder in the sheet: the model's picker gives the scenario's folder.
void addThroughTheSheet(Opened& opened) {
    QTest::mouseClick(opened.shown<QPushButton>("add-folder"), Qt::LeftButton);
    NewFolderSheet* sheet = opened.folders()->sheet();
    // ASSERT leaves only this helper, which is why it returns void. The calling test goes on after
    // such a failure and stops at its own next wait.
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton*>("new-folder-add"), Qt::LeftButton);
    // Waits for the sheet to close and the pending folder to be cleared, which happens whether the
    // folder is accepted or refused as already watched. Callers therefore wait separately for the
    // outcome they expect, a new folder or a notice.
    ASSERT_TRUE(opened.until([&] { return !opened.folders()->sheet() && !opened.model->pendingFolder(); }));
}

TEST(FoldersTab, ShowsBannersThenTheNoticeThenTheCardsThenTheAddButton) {
    struct Case {
        const char* label;
        AppModel::Environment environment;
        std::vector<WatchedFolder> stored;
        // The expected stacks are functions of the language, because the elements for access
        // banners contain translated text.
        std::function<std::vector<std::string>(const std::string&)> expected;
        // After adding the scenario's folder once more, refused as already watched.
        std::function<std::vector<std::string>(const std::string&)> expectedAfterDuplicate;
    };
    // This is the folder the model's picker gives when Add folder is pressed. The second case
    // stores it by hand next to Scans, so that picking it again is refused there just as in the
    // cases where the scenario supplies it.
    const WatchedFolder downloads = Scenario::folder();
    const WatchedFolder scans = folderNamed("Scans");
    const std::vector<Case> cases{
        {"paused with files waiting, the model switched off",
         {{"ORRINEL_SCENARIO", "paused"}, {"ORRINEL_MODEL", "appleIntelligenceOff"}},
         {},
         [](const std::string&) {
             return std::vector<std::string>{"readiness", "model", "card:Downloads", "add"};
         },
         [](const std::string&) {
             return std::vector<std::string>{"readiness", "model", "notice", "card:Downloads", "add"};
         }},
        {"two folders without access",
         {{"ORRINEL_FOLDER_ACCESS", "lost"}},
         {scans, downloads},
         [](const std::string& language) {
             return std::vector<std::string>{"access:" + Strings::lostAccessTo("Scans", language),
                                             "access:" + Strings::lostAccessTo("Downloads", language),
                                             "card:Scans", "card:Downloads", "add"};
         },
         [](const std::string& language) {
             return std::vector<std::string>{"access:" + Strings::lostAccessTo("Scans", language),
                                             "access:" + Strings::lostAccessTo("Downloads", language),
                                             "notice",
                                             "card:Scans",
                                             "card:Downloads",
                                             "add"};
         }},
        {"nothing in the way",
         {{"ORRINEL_SCENARIO", "ordinary-downloads"}},
         {},
         [](const std::string&) {
             return std::vector<std::string>{"card:Downloads", "add"};
         },
         [](const std::string&) {
             return std::vector<std::string>{"notice", "card:Downloads", "add"};
         }},
    };
    for (const Case& each : cases) {
        for (const std::string& language : languages) {
            SCOPED_TRACE(std::string(each.label) + " / " + language);
            // The case is copied for each run. The language is added with emplace, which does not
            // replace an existing value, so a shared environment would keep the first language for
            // the whole loop.
            Launch setup{each.environment, each.stored};
            setup.environment.emplace("ORRINEL_LANGUAGE", language);
            // Of the scenarios in the table, only this one renames files at start-up. Its three
            // entries have to be announced to open(), which would otherwise expect an empty
            // journal.
            if (const auto scenario = setup.environment.find("ORRINEL_SCENARIO");
                scenario != setup.environment.end() && scenario->second == "ordinary-downloads") {
                setup.journalEntries = 3;
            }
            auto opened = open(setup);
            // The first look waits, since banners depend on start-up work such as the access
            // checks. After the duplicate has been refused, the stack is read at once: as soon as
            // the model has its notice, the tab must show it.
            EXPECT_TRUE(stackBecomes(*opened, each.expected(language)));

            addThroughTheSheet(*opened);
            ASSERT_TRUE(opened->until([&] { return opened->model->notice().has_value(); }));
            EXPECT_EQ(stackOf(*opened), each.expectedAfterDuplicate(language));
            const auto* notice = opened->folders()->findChild<NoticeLine*>("notice");
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->text(), qt(Strings::alreadyWatched("Downloads", language)));

            // A notice that belongs to the History tab is not shown here.
            opened->model->setNoticeScope(AppModel::NoticeScope::history);
            // Read without a wait, so the tab has to follow the change of scope within the call
            // itself. Only the notice goes; banners and cards are expected exactly as they were
            // before the duplicate was added.
            EXPECT_EQ(stackOf(*opened), each.expected(language));
        }
    }
}

// The banners end where the folder cards end, short of the room the card list keeps for its scroll bar.
TEST(FoldersTab, BannersLineUpWithTheFolderCards) {
    auto opened = open(Launch{{{"ORRINEL_SCENARIO", "paused"}, {"ORRINEL_MODEL", "appleIntelligenceOff"}}});
    FoldersTab* tab = opened->folders();
    // Collects the x position just past the right edge of each banner or each card, in the tab's
    // coordinates so that widgets with different parents can be compared. A box 700 wide whose
    // left edge lies at 20 gives 720.
    const auto rightEdges = [&](bool banners) {
        std::vector<int> edges;
        for (QWidget* widget : tab->shownStack()) {
            QWidget* drawn = nullptr;
            if (auto* banner = dynamic_cast<BannerView*>(widget); banner && banners) {
                // The box is measured and not the banner widget around it, because the test is
                // about where the drawn frame ends and the widget may reach further.
                drawn = banner->box();
            } else if (dynamic_cast<FolderCard*>(widget) && !banners) {
                drawn = widget;
            }
            if (drawn) {
                edges.push_back(drawn->mapTo(tab, QPoint(drawn->width(), 0)).x());
            }
        }
        return edges;
    };
    // The banners come up after the window does, so both are waited for. The check for a card also
    // protects the front() below, which must not be called on an empty vector.
    ASSERT_TRUE(opened->until([&] { return rightEdges(true).size() == 2 && !rightEdges(false).empty(); }))
        << "two banners and a card";
    const int cards = rightEdges(false).front();
    EXPECT_LT(cards, tab->width()) << "the cards leave room for the scroll bar";
    for (const int banner : rightEdges(true)) {
        EXPECT_EQ(banner, cards);
    }
}

// The model banner in the application as the program composes it, with no model server: it says where
// Orrinel looks and what it names files from meanwhile, and offers no button, since nothing on this desktop
// switches a model server on.
TEST(FoldersTab, TheModelBannerSaysWhereOrrinelLooksAndOffersNoButton) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        // Declared before the application in each round, so it is destroyed after it. The start-up
        // callback holds a reference to this flag.
        bool started = false;
        const auto composed =
            Application::compose(AppModel::makeUITest({{"ORRINEL_SCENARIO", "still-writing"},
                                                       {"ORRINEL_MODEL", "appleIntelligenceOff"},
                                                       {"ORRINEL_LANGUAGE", language}}),
                                 [&] { started = true; });
        ASSERT_TRUE(testing::processEventsUntil([&] { return started; }));
        // Offscreen there is no tray, so the main window is up.
        QWidget* main = composed->app->mainPresenter().window();
        ASSERT_TRUE(main && main->isVisible());
        // Assigned inside the wait, because the banner may not exist yet when the wait begins.
        // Each poll looks the label up again, and after success the pointer refers to the label
        // that was seen as visible.
        QLabel* title = nullptr;
        ASSERT_TRUE(testing::processEventsUntil([&] {
            title = main->findChild<QLabel*>("model-banner");
            return title && title->isVisibleTo(main);
        }));
        EXPECT_EQ(title->text(), qt(Strings::intelligenceOff(language)));
        const BannerView* banner = nullptr;
        // Climbs from the title label to the banner that contains it, stopping at the first
        // BannerView or at the top of the tree. The searches below are then limited to this one
        // banner, so that texts or buttons elsewhere in the window cannot influence them.
        for (QObject* up = title; up && !banner; up = up->parent()) {
            banner = dynamic_cast<const BannerView*>(up);
        }
        ASSERT_TRUE(banner);
        std::vector<std::string> texts;
        for (const QLabel* label : banner->findChildren<QLabel*>()) {
            texts.push_back(label->text().toStdString());
        }
        EXPECT_NE(std::ranges::find(texts, Strings::intelligenceOffExplanation(language)), texts.end());
        // QAbstractButton is the common base of push buttons, tool buttons and check boxes, so a
        // button of any of these kinds would make this fail.
        EXPECT_TRUE(banner->findChildren<QAbstractButton*>().isEmpty());
    }
}

// The program as composed opens the first-run window once its start-up has ended, and only while the notice
// is unseen.
TEST(Application, OpensTheFirstRunWindowAfterStartUpOnlyWhileItIsUnseen) {
    // The first-run window is a window of its own and not a child of the main window, so it is
    // looked for among the application's top-level widgets. Only visible ones count; one that
    // exists but is hidden is ignored.
    const auto firstRunWindows = [] {
        std::vector<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "first-run" && window->isVisible()) {
                found.push_back(window);
            }
        }
        return found;
    };
    for (const bool unseen : {true, false}) {
        SCOPED_TRACE(unseen ? "unseen" : "seen");
        AppModel::Environment environment{{"ORRINEL_SCENARIO", "ordinary-downloads"}};
        if (unseen) {
            environment.emplace("ORRINEL_FIRST_RUN", "1");
        }
        bool started = false;
        const auto composed =
            Application::compose(AppModel::makeUITest(environment), [&] { started = true; });
        // Looked at before this test has run the event loop for the round. In the second round it
        // also shows that the first round's window went away together with its application.
        EXPECT_TRUE(firstRunWindows().empty()) << "opened before start-up ended";
        ASSERT_TRUE(testing::processEventsUntil([&] { return started; }));
        // The window may open a little after the callback has run, so the count is taken only
        // after a pause. For the round in which the notice has been seen, the same pause gives a
        // wrongly opened window time to appear.
        settle();
        EXPECT_EQ(firstRunWindows().size(), unseen ? 1u : 0u);
    }
    EXPECT_TRUE(firstRunWindows().empty()) << "the window outlived the application";
}

TEST(FoldersTab, TheEmptyStateLeadsThroughTheSheetWhichCancelEscapeAndReturnClose) {
    // Written out in place of being taken from Strings, so that the quotation marks of each
    // language are pinned too: none in English, spaced guillemets in French, low and high marks in
    // German.
    const std::map<std::string, std::string> titles{
        {"en", "Add Downloads"}, {"fr", "Ajouter « Downloads »"}, {"de", "„Downloads“ hinzufügen"}};
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        auto opened = open(language, {{"ORRINEL_NO_FOLDERS", "1"}});
        AppModel& model = *opened->model;
        ASSERT_TRUE(model.folders().empty());
        EXPECT_EQ(stackOf(*opened), (std::vector<std::string>{"empty", "add"}));
        const auto* title = opened->shown<QLabel>("no-folders");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), qt(Strings::noFoldersYet(language)));
        EXPECT_FALSE(opened->shown("folder-list"));
        auto* add = opened->shown<QPushButton>("add-folder");
        ASSERT_TRUE(add);
        EXPECT_EQ(add->text(), qt(Strings::addFolderEllipsis(language)));

        // Opens the sheet and reports problems with EXPECT, since a lambda that returns a value
        // cannot use ASSERT. The caller asserts on the returned pointer before using it. Each
        // opening has to be followed by a fresh lookup, as the sheet from an earlier round is
        // gone.
        const auto openSheet = [&]() -> NewFolderSheet* {
            QTest::mouseClick(add, Qt::LeftButton);
            NewFolderSheet* sheet = opened->folders()->sheet();
            EXPECT_TRUE(sheet && sheet->isVisible());
            EXPECT_TRUE(model.pendingFolder());
            return sheet;
        };
        // Waits for the sheet to go and then looks at the pending folder once. If the wait fails,
        // the second part is not evaluated and the result is false, so both ways of leaving
        // something behind are caught.
        const auto closed = [&] {
            return opened->until([&] { return !opened->folders()->sheet(); }) && !model.pendingFolder();
        };
        NewFolderSheet* sheet = openSheet();
        ASSERT_TRUE(sheet);
        const auto* sheetTitle = sheet->findChild<QLabel*>("new-folder-title");
        ASSERT_TRUE(sheetTitle);
        EXPECT_EQ(sheetTitle->text().toStdString(), titles.at(language));
        // The fields open filled with the templates of Settings, and that is the measure for what
        // counts as an override later: a field still equal to it, or emptied, leaves the folder
        // without one, and only a field with a different text is stored with the folder.
        EXPECT_EQ(sheet->findChild<TemplateChipField*>("new-folder-template")->templateText(),
                  model.settings().templateText);
        EXPECT_EQ(sheet->findChild<TemplateChipField*>("new-folder-receipt-template")->templateText(),
                  model.settings().receiptTemplate);
        EXPECT_EQ(sheet->findChild<TemplateChipField*>("new-folder-photo-template")->templateText(),
                  model.settings().photoTemplate);
        EXPECT_FALSE(sheet->findChild<QCheckBox*>("new-folder-skip-existing")->isChecked());

        // Cancel, then Escape: the sheet goes and nothing is added.
        QTest::mouseClick(sheet->findChild<QPushButton*>("new-folder-cancel"), Qt::LeftButton);
        EXPECT_TRUE(closed());
        sheet = openSheet();
        ASSERT_TRUE(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(closed());
        settle();
        EXPECT_TRUE(model.folders().empty());
        EXPECT_TRUE(opened->shown("no-folders"));

        // Return adds the folder as edited: a changed photo template is its only override, and an emptied
        // template is no override at all (the folder keeps to the template of Settings).
        sheet = openSheet();
        ASSERT_TRUE(sheet);
        sheet->findChild<QCheckBox*>("new-folder-skip-existing")->setChecked(true);
        sheet->findChild<TemplateChipField*>("new-folder-photo-template")->appendToken(NameToken::date);
        auto* receipt = sheet->findChild<TemplateChipField*>("new-folder-receipt-template");
        const auto* receiptPlaceholder = receipt->findChild<QLabel*>("template-placeholder");
        ASSERT_TRUE(receiptPlaceholder);
        EXPECT_FALSE(receiptPlaceholder->isVisibleTo(sheet));
        // The first part is removed until no text is left, since the next part moves up to
        // position 0 each time. This works for any number of chips and literal pieces in the
        // template of Settings.
        while (!receipt->templateText().empty()) {
            receipt->removePart(0);
        }
        // Emptied, the editor names the template of Settings that the folder will keep to.
        EXPECT_TRUE(receiptPlaceholder->isVisibleTo(sheet));
        EXPECT_EQ(receiptPlaceholder->text(),
                  qt(Strings::asInSettings(language) + ": " + model.settings().receiptTemplate));
        // The key below is sent to the sheet and not to this button, so it is the sheet's handling
        // of Return that is tested. Moving the focus here takes it away from the fields edited
        // above.
        sheet->findChild<QPushButton*>("new-folder-add")->setFocus();
        QTest::keyClick(sheet, Qt::Key_Return);
        EXPECT_TRUE(closed());
        ASSERT_TRUE(opened->until([&] { return model.folders().size() == 1; }));
        const WatchedFolder& added = model.folders().front();
        EXPECT_EQ(added.name, "Downloads");
        // The check box has the opposite sense of the stored field: ticking "skip existing" gives
        // renamesExistingFiles = false.
        EXPECT_FALSE(added.renamesExistingFiles);
        // Appending a token sets a space before it, so the expected override is the template of
        // Settings followed by " {date}", not by "{date}" alone.
        EXPECT_EQ(added.photoTemplateOverride, model.settings().photoTemplate + " {date}");
        EXPECT_FALSE(added.templateOverride);
        EXPECT_FALSE(added.receiptTemplateOverride);
        EXPECT_EQ(stackOf(*opened), (std::vector<std::string>{"card:Downloads", "add"}));
        EXPECT_FALSE(model.notice());

        // The same folder once more: refused, and the tab says why.
        addThroughTheSheet(*opened);
        ASSERT_TRUE(opened->until([&] { return model.notice().has_value(); }));
        const auto* notice = opened->shown<NoticeLine>("notice");
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), qt(Strings::alreadyWatched("Downloads", language)));
        EXPECT_EQ(model.folders().size(), 1u);
    }
}

// The model's picker always gives a folder: a pick the user cancels needs a picker that can say no.
TEST(FoldersTab, ACancelledPickOpensNoSheet) {
    AppModel::Environment environment{{"ORRINEL_SCENARIO", "still-writing"}, {"ORRINEL_NO_FOLDERS", "1"}};
    auto model = AppModel::makeUITest(environment);
    auto actions = std::make_unique<testing::ScriptedActions>(*model);
    // The window takes over the actions, so a plain pointer is kept to read the recorded calls. It
    // stays valid while the window lives, which here is until the end of the test.
    testing::ScriptedActions* scripted = actions.get();
    MainWindow window(*model, std::move(actions));
    window.show();
    auto* add = window.findChild<QPushButton*>("add-folder");
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    // The picker is the only action that may have been called. With no folder picked, nothing may
    // become pending and no sheet may open.
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"chooseFolder"}));
    EXPECT_FALSE(model->pendingFolder());
    EXPECT_FALSE(window.foldersTab()->sheet());
}

TEST(FoldersTab, TheAddButtonIsDisabledAtTwentyFoldersAndEnabledBelow) {
    // One folder below the limit, so that a single trip through the real sheet reaches it. The
    // scenario's Downloads folder is not among the nineteen and is therefore accepted as the
    // twentieth.
    std::vector<WatchedFolder> nineteen;
    for (int i = 0; i < 19; ++i) {
        nineteen.push_back(folderNamed("Folder " + std::to_string(i)));
    }
    auto opened = open(Launch{{{"ORRINEL_LANGUAGE", "de"}}, nineteen});
    AppModel& model = *opened->model;
    ASSERT_EQ(model.folders().size(), 19u);
    auto* add = opened->shown<QPushButton>("add-folder");
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isEnabled());
    // Controls are numbered from 0, so the last of nineteen folders has the number 18. The same
    // button pointer is kept through the whole test, which shows that the button is switched off
    // and on again and not replaced.
    EXPECT_TRUE(opened->find("remove-folder-18"));

    addThroughTheSheet(*opened);
    ASSERT_TRUE(opened->until([&] { return model.folders().size() == 20; }));
    EXPECT_FALSE(add->isEnabled());
    // Disabled, and its caption still shows.
    const auto captions = opened->folders()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [&](const QLabel* label) {
        return label->isVisibleTo(opened->window.get()) &&
               label->text() == qt(Strings::subfoldersIncluded("de"));
    }));
    // A new folder goes to the end of the list, so the twentieth card has the number 19.
    EXPECT_EQ(opened->find<QLabel>("folder-name-19")->text(), "Downloads");
    EXPECT_FALSE(opened->find("remove-folder-20"));

    // Removing the first card moves the rest up by one: numbers 0 to 19 become 0 to 18, and
    // "remove-folder-19" has to disappear although it was not the card removed.
    QTest::mouseClick(opened->find<QPushButton>("remove-folder-0"), Qt::LeftButton);
    ASSERT_TRUE(opened->until([&] { return model.folders().size() == 19; }));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(opened->find("remove-folder-19"));
}

// ---- Folder cards

TEST(FolderCard, PauseResumeAndRemoveKeepOtherCardsAndTheirState) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const WatchedFolder desk = folderNamed("Desk");
        auto opened = open(Launch{{{"ORRINEL_LANGUAGE", language}}, {desk, Scenario::folder()}});
        AppModel& model = *opened->model;
        ASSERT_EQ(model.folders().size(), 2u);
        // Copied by value, because the model's list changes during the test. After the first
        // folder is removed, this folder sits at position 0, and only its id still identifies it.
        const WatchedFolder downloads = model.folders()[1];
        FolderCard* second = opened->folders()->card(downloads.id);
        ASSERT_TRUE(second);
        // The second card is expanded before anything else happens. The expanded state serves as a
        // marker: a card that was rebuilt during pausing, resuming or removing would have lost it.
        QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-1"), Qt::LeftButton);
        EXPECT_TRUE(second->isExpanded());

        // Looks for the caption by its text among the card's visible labels. A label that is
        // present but hidden does not count, and neither does the Pause button, which is not a
        // QLabel.
        const auto pausedCaptionShown = [&] {
            for (const QLabel* label : second->findChildren<QLabel*>()) {
                if (label->isVisibleTo(second) && label->text() == qt(Strings::paused(language))) {
                    return true;
                }
            }
            return false;
        };
        auto* pause = opened->find<QPushButton>("pause-folder-1");
        EXPECT_EQ(pause->text(), qt(Strings::pause(language)));
        EXPECT_FALSE(pausedCaptionShown());
        QTest::mouseClick(pause, Qt::LeftButton);
        ASSERT_TRUE(opened->until([&] { return !model.folders()[1].isEnabled; }));
        // The store is checked next to the model, as a pause that changed only the model's memory
        // would not survive a restart.
        EXPECT_TRUE(model.store()->folders()[1].isEnabled == false);
        EXPECT_EQ(pause->text(), qt(Strings::resume(language)));
        EXPECT_TRUE(pausedCaptionShown());
        EXPECT_TRUE(model.folders()[0].isEnabled);

        QTest::mouseClick(pause, Qt::LeftButton);
        ASSERT_TRUE(opened->until([&] { return model.folders()[1].isEnabled; }));
        EXPECT_EQ(pause->text(), qt(Strings::pause(language)));
        EXPECT_FALSE(pausedCaptionShown());

        // Removing the first folder moves the second up: the same card, still expanded, renumbered.
        QTest::mouseClick(opened->find<QPushButton>("remove-folder-0"), Qt::LeftButton);
        ASSERT_TRUE(opened->until([&] { return model.folders().size() == 1; }));
        EXPECT_EQ(model.folders().front().id, downloads.id);
        EXPECT_FALSE(opened->folders()->card(desk.id));
        EXPECT_EQ(opened->folders()->card(downloads.id), second);
        EXPECT_TRUE(second->isExpanded());
        // The numbers in object names follow the position, so the same button that was
        // "pause-folder-1" now answers to "pause-folder-0". The template rows inside the card have
        // to be renumbered along with it.
        EXPECT_EQ(opened->find("pause-folder-0"), pause);
        EXPECT_FALSE(opened->find("pause-folder-1"));
        EXPECT_TRUE(opened->find("folder-template-receipt-0"));
    }
}

TEST(FolderTemplate, OnlyAnOverrideThatReadsAsATemplateIsStored) {
    using Store = std::optional<std::optional<std::string>>;
    // The result has two layers. An empty outer optional means that the draft is not stored at all
    // and the folder keeps what it had. A filled outer optional holding an empty one removes the
    // override, as for a blank draft. Otherwise the inner text is stored with its outer blanks
    // trimmed: " {sender} {date} " becomes "{sender} {date}". An unknown placeholder, no
    // placeholder or an unclosed one leads to the first result.
    const std::vector<std::pair<std::string, Store>> cases{
        {"", Store(std::optional<std::string>())},
        {"  \n", Store(std::optional<std::string>())},
        {" {sender} {date} ", Store(std::optional<std::string>("{sender} {date}"))},
        {"Scan {date}", Store(std::optional<std::string>("Scan {date}"))},
        {"{nonsense}", std::nullopt},
        {"no placeholder", std::nullopt},
        {"{sender", std::nullopt},
    };
    for (const auto& [draft, expected] : cases) {
        SCOPED_TRACE(draft);
        EXPECT_EQ(FolderTemplate::overrideToStore(draft), expected);
    }
}

TEST(FolderTemplate, AnOverrideIsStoredAsItGoesAndTheQuestionAskedOnceWhenTheFolderHasRenames) {
    for (const std::string& language : languages) {
        // The two rounds differ in whether the journal holds renames for the folder. Without any,
        // there is nothing an altered template could be applied to, so the question must not come
        // up.
        for (const bool hasEntries : {false, true}) {
            SCOPED_TRACE(language + (hasEntries ? " with renames" : " without renames"));
            Launch setup{{{"ORRINEL_LANGUAGE", language},
                          {"ORRINEL_SCENARIO", hasEntries ? "ordinary-downloads" : "still-writing"}}};
            setup.journalEntries = hasEntries ? 3 : 0;
            auto opened = open(setup);
            AppModel& model = *opened->model;
            const WatchedFolder folder = model.folders().front();
            // Reads the override from the model each time it is called, since the folder copied
            // above keeps the values it had at the start. The id in that copy is all that is used
            // later.
            const auto stored = [&] { return model.folders().front().receiptTemplateOverride; };
            // Counts the question boxes under the window by their object name. A box can remain in
            // the tree for a moment after its button was pressed, so after an answer the test
            // waits for zero.
            const auto questions = [&] {
                return opened->window->findChildren<QMessageBox*>("folder-template-question").size();
            };

            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            FolderCard* card = opened->folders()->card(folder.id);
            FolderTemplate* row = card->templateRow(AppModel::TemplateSlot::receipt);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->objectName(), "folder-template-receipt-0");
            // An empty field stands for a folder without an override, although Settings has a
            // receipt template of its own.
            EXPECT_EQ(row->field()->templateText(), "");

            // Chip by chip: each step stored, no question in between.
            row->field()->appendToken(NameToken::sender);
            ASSERT_TRUE(opened->until([&] { return stored() == "{sender}"; }));
            row->field()->appendToken(NameToken::date);
            ASSERT_TRUE(opened->until([&] { return stored() == "{sender} {date}"; }));
            EXPECT_EQ(row->field()->templateText(), "{sender} {date}");
            EXPECT_EQ(questions(), 0);

            // A text that is no template (only literal text left) is not stored.
            row->field()->setTemplateText("Scan {date}");
            // Part 0 is the literal "Scan" and part 1 the {date} chip. Without the chip the text
            // has no placeholder and is refused like "no placeholder" in the table above. The
            // stored value checked below is still "{sender} {date}", so neither this text nor the
            // one set just before has replaced it.
            row->field()->removePart(1);
            EXPECT_EQ(row->field()->templateText(), "Scan");
            settle();
            EXPECT_EQ(stored(), "{sender} {date}");

            // Closing the card ends the edit: the question comes once, and only for a folder with renames.
            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            if (!hasEntries) {
                EXPECT_EQ(questions(), 0);
                continue;
            }
            ASSERT_EQ(questions(), 1);
            QMessageBox* question = opened->window->findChild<QMessageBox*>("folder-template-question");
            EXPECT_EQ(question->text(), qt(Strings::applyTemplateToRenamed(language)));
            auto* keep = question->findChild<QPushButton*>("folder-template-keep");
            ASSERT_TRUE(keep);
            EXPECT_EQ(keep->text(), qt(Strings::onlyNewFiles(language)));
            EXPECT_EQ(question->findChild<QPushButton*>("folder-template-apply")->text(),
                      qt(Strings::renameExistingToo(language)));
            QTest::mouseClick(keep, Qt::LeftButton);
            EXPECT_TRUE(opened->until([&] { return questions() == 0; }));

            // Open and closed again without an edit: no question.
            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            // The row is fetched again after the card has been reopened. Its field shows the
            // stored "{sender} {date}", so the refused draft "Scan" was dropped when the card
            // closed.
            row = card->templateRow(AppModel::TemplateSlot::receipt);
            EXPECT_EQ(row->field()->templateText(), "{sender} {date}");
            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            EXPECT_EQ(questions(), 0);

            // Emptying the row removes the override; the question comes again when the edit ends.
            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-0"), Qt::LeftButton);
            row = card->templateRow(AppModel::TemplateSlot::receipt);
            // Both removals use position 0: with {sender} gone, {date} becomes the first part.
            // After the second the field is empty, which removes the override.
            row->field()->removePart(0);
            row->field()->removePart(0);
            ASSERT_TRUE(opened->until([&] { return !stored(); }));
            // Ends the edit without closing the card, and does it twice on purpose. The first call
            // uses up the edit, so the second finds nothing to finish, and exactly one question
            // may be there.
            row->finishEdit();
            row->finishEdit();
            EXPECT_EQ(questions(), 1);
            QTest::mouseClick(opened->window->findChild<QMessageBox*>("folder-template-question")
                                  ->findChild<QPushButton*>("folder-template-apply"),
                              Qt::LeftButton);
            // Applying the template to files renamed earlier sets the model to work. Waiting for
            // the pump as well keeps the window and the model from being torn down in the middle
            // of it.
            EXPECT_TRUE(opened->until([&] { return questions() == 0 && !model.isPumping(); }));
        }
    }
}

// ---- History tab and rows

TEST(HistoryTab, ShowsOffEmptyOrRowsAndClearsOnlyAfterConfirming) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        {
            // Each state of the tab gets its own application in its own block, so that one window
            // is gone before the next is made. The three states exclude each other: the
            // explanation for a switched-off history, the empty text, or the list with its Clear
            // button.
            auto opened = open(language, {{"ORRINEL_SCENARIO", "history-off"}});
            opened->window->select(MainWindow::Tab::history);
            ASSERT_TRUE(opened->shown<QLabel>("history-off"));
            EXPECT_EQ(opened->find<QLabel>("history-off")->text(),
                      qt(Strings::historyOffExplanation(language)));
            EXPECT_FALSE(opened->shown("no-renames"));
            EXPECT_FALSE(opened->shown("history-list"));
            EXPECT_FALSE(opened->shown("clear-history"));
        }
        {
            auto opened = open(language);
            opened->window->select(MainWindow::Tab::history);
            ASSERT_TRUE(opened->shown<QLabel>("no-renames"));
            EXPECT_EQ(opened->find<QLabel>("no-renames")->text(), qt(Strings::nothingRenamedYet(language)));
            EXPECT_FALSE(opened->shown("history-off"));
            EXPECT_FALSE(opened->shown("clear-history"));
        }
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        EXPECT_EQ(opened->history()->rowCount(), 3u);
        // Row numbers must agree with journal positions. The Undo button found inside the row that
        // belongs to entry i has to be the same widget that the whole window knows as "undo-i".
        for (int i = 0; i < 3; ++i) {
            const JournalEntry& entry = model.journal().entries[static_cast<std::size_t>(i)];
            EXPECT_EQ(opened->history()->row(entry.id)->findChild<QWidget*>(qt("undo-" + std::to_string(i))),
                      opened->shown("undo-" + std::to_string(i)));
        }
        EXPECT_FALSE(opened->shown("no-renames"));
        auto* clear = opened->shown<QPushButton>("clear-history");
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->text(), qt(Strings::clearHistory(language)));

        // Return and Escape both take Cancel: the history stays.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QTest::mouseClick(clear, Qt::LeftButton);
            QMessageBox* confirmation = opened->history()->confirmation();
            ASSERT_TRUE(confirmation);
            EXPECT_EQ(confirmation->text(), qt(Strings::clearHistory(language)));
            EXPECT_EQ(confirmation->informativeText(), qt(Strings::clearHistoryWarning(language)));
            auto* cancel = confirmation->findChild<QPushButton*>("clear-history-cancel");
            // A message box gives Return to its default button, so having Cancel as the default is
            // what keeps a careless Return from clearing the history.
            EXPECT_EQ(confirmation->defaultButton(), cancel);
            EXPECT_EQ(cancel->text(), qt(Strings::cancel(language)));
            EXPECT_EQ(confirmation->findChild<QPushButton*>("clear-history-confirm")->text(),
                      qt(Strings::clearHistory(language)));
            QTest::keyClick(confirmation, key);
            EXPECT_TRUE(opened->until([&] { return !opened->history()->confirmation(); }));
            settle();
            EXPECT_EQ(model.journal().count(), 3u);
        }

        QTest::mouseClick(clear, Qt::LeftButton);
        QMessageBox* confirmation = opened->history()->confirmation();
        ASSERT_TRUE(confirmation);
        QTest::mouseClick(confirmation->findChild<QPushButton*>("clear-history-confirm"), Qt::LeftButton);
        ASSERT_TRUE(opened->until([&] { return model.journal().isEmpty(); }));
        EXPECT_TRUE(opened->shown("no-renames"));
        EXPECT_FALSE(opened->shown("clear-history"));
        EXPECT_EQ(opened->history()->rowCount(), 0u);
    }
}

TEST(HistoryRow, UndoThenRedoMovesTheEditorAndChangesButtonsAndCaptions) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        // A copy, since the journal in the model is replaced by Undo and Redo while the test still
        // needs the id and both names.
        const JournalEntry entry = model.journal().entries.front();
        // The test needs an entry whose two names differ. With equal names the row has no line for
        // the previous name, and the lookups below would find nothing.
        ASSERT_NE(entry.originalName, entry.newName);
        const QString original = qt(entry.originalName);
        const QString given = qt(entry.newName);

        // Checks the row in either state. Buttons and captions come in opposite sets, and the
        // editor changes its line: it sits on "history-name-0" while the file carries the given
        // name and on "history-previous-0" once that is undone. The other line is then a
        // struck-through label, which the type in each lookup distinguishes.
        const auto check = [&](bool undone) {
            EXPECT_EQ(opened->shown("undo-0") != nullptr, !undone);
            EXPECT_EQ(opened->shown("redo-0") != nullptr, undone);
            EXPECT_EQ(opened->shown("undone-0") != nullptr, undone);
            EXPECT_EQ(opened->shown("will-not-rename-0") != nullptr, undone);
            auto* editor = opened->find<NameEditor>(undone ? "history-previous-0" : "history-name-0");
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->text(), undone ? original : given);
            EXPECT_EQ(editor->toolTip(), qt(Strings::editName(language)));
            auto* reveal = opened->find("reveal-0");
            ASSERT_TRUE(reveal);
            // The reveal button has to share the editor's parent, which shows that it moves with
            // the editor to the line of the name the file carries now.
            EXPECT_EQ(reveal->parentWidget(), editor->parentWidget());
            EXPECT_EQ(reveal->toolTip(), qt(Strings::showInFinder(language)));
            // Undone, the given name is struck through under the editor.
            auto* struck = opened->find<ElidedLabel>("history-name-0");
            if (undone) {
                ASSERT_TRUE(struck);
                EXPECT_EQ(struck->fullText(), given);
                EXPECT_TRUE(struck->font().strikeOut());
            }
        };
        check(false);
        // The file carries the given name: the name it had before is struck through above it.
        ASSERT_TRUE(opened->find<ElidedLabel>("history-previous-0"));
        EXPECT_EQ(opened->find<ElidedLabel>("history-previous-0")->fullText(), original);
        EXPECT_EQ(opened->find<QPushButton>("undo-0")->text(), qt(Strings::undo(language)));
        EXPECT_EQ(opened->find<QPushButton>("preview-0")->text(), qt(Strings::preview(language)));
        QTest::mouseClick(opened->find<QPushButton>("undo-0"), Qt::LeftButton);
        ASSERT_TRUE(
            opened->until([&] { return model.journal().entries.front().undoState == UndoState::undone; }));
        check(true);
        EXPECT_EQ(opened->find<QPushButton>("redo-0")->text(), qt(Strings::redo(language)));
        EXPECT_EQ(opened->find<QLabel>("undone-0")->text(), qt(Strings::undone(language)));
        EXPECT_EQ(opened->find<QLabel>("will-not-rename-0")->text(),
                  qt(Strings::willNotRenameAgain(language)));
        // The other rows are untouched.
        EXPECT_TRUE(opened->shown("undo-1"));
        EXPECT_FALSE(opened->shown("redo-1"));

        QTest::mouseClick(opened->find<QPushButton>("redo-0"), Qt::LeftButton);
        ASSERT_TRUE(
            opened->until([&] { return model.journal().entries.front().undoState != UndoState::undone; }));
        check(false);
        // After Redo the given name is in an editor again, so asking for a label of that name must
        // give null. A label left over from the undone state would be found here.
        EXPECT_FALSE(opened->find<ElidedLabel>("history-name-0"));

        // A row notice set by the model shows under the meta line.
        model.setRowNotice("The original name was taken", entry.id);
        ASSERT_TRUE(opened->shown<QLabel>("row-notice-0"));
        EXPECT_EQ(opened->find<QLabel>("row-notice-0")->text(), "The original name was taken");
        EXPECT_FALSE(opened->shown("row-notice-1"));
        // The row grew by its notice and the rows below moved down, clear of it.
        HistoryRow* top = opened->history()->row(entry.id);
        HistoryRow* below = opened->history()->row(model.journal().entries[1].id);
        // A widget's geometry is relative to its parent, so the notice's rectangle is shifted by
        // the place of its parent within the list before it is compared with the row's. The check
        // is repeated in a wait, because a changed height reaches the layout only with later
        // events.
        EXPECT_TRUE(opened->until([&] {
            return below->geometry().top() > top->geometry().bottom() &&
                   top->geometry().contains(opened->find("row-notice-0")
                                                ->geometry()
                                                .translated(opened->find("row-notice-0")
                                                                ->parentWidget()
                                                                ->mapTo(top->parentWidget(), QPoint())));
        }));
    }
}

// After Undo or Redo, by the pointer or the keyboard, the focus stays on the row's button (Redo in the place
// of Undo): what is typed next goes into no name field, and leaving renames nothing.
TEST(HistoryRow, AfterUndoOrRedoTheFocusStaysOnTheButtonAndTypingRenamesNothing) {
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "Space" : "click");
        Launch setup{{{"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        const JournalEntry entry = model.journal().entries.front();
        // Both steps run on one window in this order: Redo exists only because the step before has
        // undone the entry.
        for (const bool undoing : {true, false}) {
            SCOPED_TRACE(undoing ? "Undo" : "Redo");
            auto* pressed = opened->shown<QPushButton>(undoing ? "undo-0" : "redo-0");
            ASSERT_TRUE(pressed);
            if (keyboard) {
                pressed->setFocus(Qt::TabFocusReason);
                QTest::keyClick(pressed, Qt::Key_Space);
            } else {
                QTest::mouseClick(pressed, Qt::LeftButton);
            }
            // Waits for the journal and for the opposite button. The journal alone could be ahead
            // of the row, and the focus would then be read before the buttons have changed places.
            ASSERT_TRUE(opened->until([&] {
                return (model.journal().entries.front().undoState == UndoState::undone) == undoing &&
                       opened->shown(undoing ? "redo-0" : "undo-0");
            }));
            // Qt passes the focus on when the widget that holds it is hidden, and the next stop
            // could be a name field. The row therefore has to give the focus to the button that
            // takes the place of the pressed one.
            QWidget* focused = QApplication::focusWidget();
            EXPECT_EQ(focused, opened->find(undoing ? "redo-0" : "undo-0"));
            ASSERT_TRUE(focused);
            EXPECT_FALSE(qobject_cast<QLineEdit*>(focused));
            QTest::keyClicks(focused, "Budget");
            // Leaving a name field commits its content. If the typed word had landed in one,
            // moving the focus away would rename the file, and the checks after the pause would
            // see it.
            opened->find("clear-history")->setFocus(Qt::MouseFocusReason);
            settle();
            const JournalEntry now = *model.journal().entry(entry.id);
            EXPECT_EQ(now.currentName(), undoing ? entry.originalName : entry.newName);
            EXPECT_FALSE(now.editedAs);
            EXPECT_FALSE(model.notice());
        }
    }
}

// Whatever an earlier action said in a row goes as soon as the next action on that row starts.
TEST(HistoryRow, TheNextActionOnARowTakesAwayItsEarlierNotice) {
    Launch setup{{{"ORRINEL_SCENARIO", "ordinary-downloads"}}};
    setup.journalEntries = 3;
    auto opened = open(setup);
    AppModel& model = *opened->model;
    opened->window->select(MainWindow::Tab::history);
    const Uuid first = model.journal().entries[0].id;
    const Uuid second = model.journal().entries[1].id;
    // The order is part of the test. Redo needs the Undo before it, and the typed name needs the
    // entry to be redone so that "history-name-0" is an editor again. The lookups are made inside
    // the lambdas because the row is redrawn between the actions.
    const std::vector<std::pair<const char*, std::function<void()>>> actions{
        {"Preview", [&] { QTest::mouseClick(opened->find<QPushButton>("preview-0"), Qt::LeftButton); }},
        {"Show in folder",
         [&] { QTest::mouseClick(opened->find<QAbstractButton>("reveal-0"), Qt::LeftButton); }},
        {"Undo", [&] { QTest::mouseClick(opened->find<QPushButton>("undo-0"), Qt::LeftButton); }},
        {"Redo", [&] { QTest::mouseClick(opened->find<QPushButton>("redo-0"), Qt::LeftButton); }},
        {"a typed name",
         [&] {
             auto* editor = opened->find<NameEditor>("history-name-0");
             editor->setFocus(Qt::MouseFocusReason);
             editor->selectAll();
             QTest::keyClicks(editor, "Typed.pdf");
             QTest::keyClick(editor, Qt::Key_Return);
         }},
    };
    for (const auto& [label, act] : actions) {
        SCOPED_TRACE(label);
        // The action before must have ended completely. A late result of it could otherwise set or
        // remove a notice after this round has placed its own.
        ASSERT_TRUE(opened->until([&] { return !model.isPumping() && !model.isWorking(); }));
        settle();
        model.setRowNotice("Said by an earlier action", first);
        model.setRowNotice("Said about another row", second);
        ASSERT_TRUE(opened->shown("row-notice-0"));
        act();
        // Checked directly after the action, without running events in between. The notice has to
        // go when the action starts, not when its result arrives, and the notice of the other row
        // has to stay.
        EXPECT_EQ(model.rowNotices().count(first), 0u);
        EXPECT_FALSE(opened->shown("row-notice-0"));
        EXPECT_EQ(model.rowNotices().count(second), 1u);
        settle();
    }
}

TEST(HistoryRow, TheThreeNameLayoutsAndTheMetaLine) {
    auto opened = open("en");
    const Uuid folder = opened->model->folders().front().id;
    // Makes an entry for the model's first folder with a new id and a file identity derived from
    // it, so that no two entries refer to the same file. The callers then change only the fields
    // that matter for the layout they want.
    const auto entryIn = [&](const std::string& from, const std::string& to) {
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.folderID = folder;
        entry.originalName = from;
        entry.newName = to;
        entry.at = Date{800000000};
        entry.identity = FileIdentity{"file-" + entry.id.string(), "volume"};
        entry.kind = FileKind::pdf;
        entry.basis = NamingBasis::model;
        return entry;
    };
    JournalEntry same = entryIn("Report.pdf", "Report.pdf");
    JournalEntry byHand = entryIn("scan.pdf", "Acme.pdf");
    byHand.editedAs = "Mine.pdf";
    JournalEntry shot = entryIn("Screen Shot.png", "Login page.png");
    shot.kind = FileKind::screenshot;
    shot.basis = NamingBasis::vlm;
    // The layout follows from the entry alone. Equal names need a single line, a name given by
    // hand shows as not restored, and an undone entry as restored, here after the state of the
    // third entry has been changed.
    EXPECT_EQ(HistoryRow::layoutOf(same), HistoryRow::Layout::givenIsRestored);
    EXPECT_EQ(HistoryRow::layoutOf(byHand), HistoryRow::Layout::notRestored);
    shot.undoState = UndoState::undone;
    EXPECT_EQ(HistoryRow::layoutOf(shot), HistoryRow::Layout::restored);
    // Only the start of the line is compared: the kind of file, then what the name was based on,
    // each followed by a middle dot.
    EXPECT_TRUE(HistoryRow::metaLine(shot).startsWith(QString::fromUtf8("screenshot \u00B7 vlm \u00B7 ")));

    opened->window->select(MainWindow::Tab::history);
    opened->model->setJournal(RenameJournal(HistoryLimit::hundred, {same, byHand}));
    EXPECT_FALSE(opened->find("history-previous-0"));
    EXPECT_EQ(opened->find<NameEditor>("history-name-0")->text(), "Report.pdf");
    // After an edit by hand the row offers "Mine.pdf" for editing and strikes through "scan.pdf",
    // the name from before the rename. The name in between, "Acme.pdf", appears in neither place.
    EXPECT_EQ(opened->find<NameEditor>("history-name-1")->text(), "Mine.pdf");
    EXPECT_EQ(opened->find<ElidedLabel>("history-previous-1")->fullText(), "scan.pdf");
    EXPECT_EQ(opened->find("history-name-1")->parentWidget(), opened->find("reveal-1")->parentWidget());
}

// A name longer than the row has room for is shown cut in the middle with "…", between whole characters
// (never between a letter and its accent), within the row; the field holds the whole name for editing.
TEST(HistoryRow, ALongNameIsShortenedWithAnEllipsisBetweenWholeCharacters) {
    auto opened = open("en");
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.folderID = opened->model->folders().front().id;
    entry.originalName = "scan.pdf";
    // "é" written as "e" and a combining accent, so that a cut between two code points could split a letter.
    QString name;
    // Each round adds 9 UTF-16 units, as both accents count separately, so 30 rounds and "end.pdf"
    // make 277. That is far more than a row in a window 780 pixels wide can show.
    for (int i = 0; i < 30; ++i) {
        name += QString::fromUtf8("Re\u0301sume\u0301 ");
    }
    name += QStringLiteral("end.pdf");
    entry.newName = name.toStdString();
    entry.at = Date{800000000};
    entry.identity = FileIdentity{"file-" + entry.id.string(), "volume"};
    entry.kind = FileKind::pdf;
    entry.basis = NamingBasis::model;
    opened->window->select(MainWindow::Tab::history);
    opened->model->setJournal(RenameJournal(HistoryLimit::hundred, {entry}));
    // The layout has to run first, since the shortened text depends on the width the editor has
    // been given.
    QApplication::processEvents();

    auto* editor = opened->find<NameEditor>("history-name-0");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), name);
    const QString shown = editor->shownText();
    const QChar ellipsis(0x2026);
    ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
    EXPECT_LE(editor->fontMetrics().horizontalAdvance(shown), editor->width());
    // The editor sits in a line widget and that line in the row, hence two steps up. The editor's
    // right edge is then compared in the row's own coordinates.
    QWidget* row = editor->parentWidget()->parentWidget();
    EXPECT_LE(editor->mapTo(row, QPoint(editor->width(), 0)).x(), row->width());
    // The pieces on either side of "…" are the name's start and end, each made of whole characters.
    const QString head = shown.left(shown.indexOf(ellipsis));
    const QString tail = shown.mid(shown.indexOf(ellipsis) + 1);
    ASSERT_FALSE(head.isEmpty());
    ASSERT_FALSE(tail.isEmpty());
    EXPECT_TRUE(name.startsWith(head));
    EXPECT_TRUE(name.endsWith(tail));
    // The character at this position is the first one left out. If it were a combining mark, the
    // letter it belongs to would be the last one shown before the ellipsis, without its accent.
    // The next check covers the other side: the tail must not begin with a mark.
    EXPECT_NE(name.at(head.size()).category(), QChar::Mark_NonSpacing) << "a letter split from its accent";
    EXPECT_NE(tail.at(0).category(), QChar::Mark_NonSpacing) << "an accent without its letter";
    EXPECT_TRUE(tail.endsWith(QStringLiteral(".pdf")));

    // Being edited, the field shows the whole name.
    editor->setFocus();
    ASSERT_TRUE(opened->until([&] { return editor->hasFocus(); }));
    EXPECT_EQ(editor->shownText(), name);
}

TEST(HistoryRow, TypedNamesAreTrimmedBlankOrUnchangedOnesRenameNothingAndEscapeReverts) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        // The PDF's row: a typed name keeps the file's extension, so the test types names that end in it.
        const auto& entries = model.journal().entries;
        const auto pdf = std::find_if(entries.begin(), entries.end(),
                                      [](const JournalEntry& entry) { return entry.kind == FileKind::pdf; });
        ASSERT_NE(pdf, entries.end());
        // Id, name and row number are copied while the iterator is good. It points into the
        // model's own vector, and a rename may replace that vector.
        const Uuid id = pdf->id;
        const std::string given = pdf->newName;
        const std::string row = std::to_string(pdf - entries.begin());
        const auto current = [&] { return model.journal().entry(id)->currentName(); };
        struct Case {
            std::string typed;
            Qt::Key key;
            std::string renamedTo; // empty: nothing is renamed
        };
        // The cases run in turn on the same row. Blank text and the given name with blanks around
        // it change nothing once trimmed, and Escape drops "Other.pdf" although it is a usable
        // name. Only the last one renames, to the text without its outer blanks.
        const std::vector<Case> cases{
            {"   ", Qt::Key_Return, ""},
            {"  " + given + "  ", Qt::Key_Return, ""},
            {"Other.pdf", Qt::Key_Escape, ""},
            {"  Acme Invoice 2024.pdf \n", Qt::Key_Return, "Acme Invoice 2024.pdf"},
        };
        for (const Case& each : cases) {
            SCOPED_TRACE(each.typed);
            const std::string before = current();
            auto* editor = opened->find<NameEditor>("history-name-" + row);
            ASSERT_TRUE(editor);
            editor->setFocus();
            editor->selectAll();
            editor->insert(qt(each.typed));
            QTest::keyClick(editor, each.key);
            if (each.renamedTo.empty()) {
                settle();
                EXPECT_EQ(current(), before);
                // The field must go back to the name the file has, also after Return on blank
                // text, so that the row does not show a name that was never given.
                EXPECT_EQ(editor->text(), qt(before));
            } else {
                ASSERT_TRUE(opened->until([&] { return current() == each.renamedTo; })) << current();
                EXPECT_TRUE(opened->until([&] { return editor->text() == qt(each.renamedTo); }));
                // The struck-through line has to show the name that Undo would bring back, as the
                // journal entry computes it.
                EXPECT_EQ(opened->find<ElidedLabel>("history-previous-" + row)->fullText(),
                          qt(model.journal().entry(id)->restoredName()));
            }
            if (each.key == Qt::Key_Escape) {
                EXPECT_FALSE(editor->hasFocus());
            }
        }
        // Leaving the field commits what it holds.
        auto* editor = opened->find<NameEditor>("history-name-" + row);
        editor->setFocus();
        editor->selectAll();
        editor->insert("Left.pdf");
        opened->find<QWidget>("clear-history")->setFocus();
        EXPECT_TRUE(opened->until([&] { return current() == "Left.pdf"; }));
    }
}

// A name too long for a file name is shortened, and the tab says so, never that the name was taken.
TEST(HistoryRow, ATypedNameTooLongIsSaidToBeShortened) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        const auto& entries = model.journal().entries;
        const auto pdf = std::find_if(entries.begin(), entries.end(),
                                      [](const JournalEntry& entry) { return entry.kind == FileKind::pdf; });
        ASSERT_NE(pdf, entries.end());
        const Uuid id = pdf->id;
        auto* editor = opened->find<NameEditor>("history-name-" + std::to_string(pdf - entries.begin()));
        ASSERT_TRUE(editor);
        editor->setFocus();
        editor->selectAll();
        editor->insert(qt(std::string(145, 'x') + ".pdf"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The typed name has 145 letters and ".pdf", 149 characters in all. The expected one has
        // 116 letters and ".pdf", so the name is cut to 120 characters with its extension kept
        // whole.
        const std::string cut = std::string(116, 'x') + ".pdf";
        ASSERT_TRUE(opened->until([&] { return model.journal().entry(id)->currentName() == cut; }));
        // Searched within the History tab, because the Folders tab uses the object name "notice"
        // for its own line. It is looked up on each poll, as the line may not exist before the
        // rename has ended.
        const auto notice = [&] { return opened->history()->findChild<NoticeLine*>("notice"); };
        ASSERT_TRUE(opened->until([&] { return notice() && notice()->isVisibleTo(opened->window.get()); }));
        EXPECT_EQ(notice()->text(), qt(Strings::renamedShortened(cut, language)));
    }
}

// "Show in folder" where the desktop has no program to show the folder: the row says so.
TEST(HistoryRow, ShowInFolderThatNoProgramCanShowIsSaidInTheRow) {
    Launch setup{{{"ORRINEL_LANGUAGE", "de"}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
    setup.journalEntries = 3;
    auto opened = open(setup);
    // The model and the test share this viewer: the model asks it to show the folder, and the test
    // reads the recorded calls afterwards. With opens set to false it answers that no program
    // could show the folder.
    auto viewer = std::make_shared<RecordingFileViewer>();
    viewer->opens = false;
    opened->model->setFileViewer(viewer);
    opened->window->select(MainWindow::Tab::history);
    ASSERT_FALSE(opened->shown("row-notice-0"));
    QTest::mouseClick(opened->find<QAbstractButton>("reveal-0"), Qt::LeftButton);
    ASSERT_TRUE(opened->until([&] { return opened->shown("row-notice-0") != nullptr; }));
    EXPECT_EQ(opened->find<QLabel>("row-notice-0")->text(), qt(Strings::folderCouldNotBeOpened("de")));
    // One press leads to one attempt; a refusal is reported in the row and not tried again.
    EXPECT_EQ(viewer->calls.size(), 1u);
}

TEST(HistoryTab, ARowBeingEditedKeepsItsTextCursorAndFocusWhileRenamesArriveAbove) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        // A copy of the journal as it was at the start. The last of its three entries is the one
        // being edited, and it stays the last while new ones are put in front of it.
        const std::vector<JournalEntry> renamed = model.journal().entries;
        const Uuid first = renamed.back().id;
        NameEditor* editor = opened->find<NameEditor>("history-name-2");
        ASSERT_TRUE(editor);
        editor->setFocus(Qt::MouseFocusReason);
        editor->selectAll();
        editor->insert("Half typed");
        // The cursor is set inside the text because QLineEdit::setText() moves it to the end. A
        // row that was filled again with the same text would give itself away by that.
        editor->setCursorPosition(4);

        // Renames arrive above the row being edited, one journal at a time, as a drain publishes them.
        std::vector<JournalEntry> entries = renamed;
        for (int arrived = 0; arrived < 2; ++arrived) {
            JournalEntry fresh = renamed.front();
            // The new entry is a copy of an existing one, so it needs an id and a file identity of
            // its own. Rows are kept by id, and two entries with the same one could not be told
            // apart.
            fresh.id = Uuid::random();
            fresh.identity = FileIdentity{"arrived-" + std::to_string(arrived), "volume"};
            entries.insert(entries.begin(), fresh);
            model.setJournal(RenameJournal(HistoryLimit::hundred, entries));
            settle();
        }
        // Two entries were put in front, so the row moved from 2 to 4. The same editor object must
        // answer to the new name, and with five entries there is no number 5.
        EXPECT_EQ(opened->find<NameEditor>("history-name-4"), editor);
        EXPECT_EQ(opened->history()->row(first)->editor(), editor);
        EXPECT_EQ(editor->text(), "Half typed");
        EXPECT_EQ(editor->cursorPosition(), 4);
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_TRUE(opened->shown("undo-4"));
        EXPECT_FALSE(opened->find("undo-5"));
        // Nothing was committed meanwhile; Return now renames the file.
        const std::string extension =
            std::filesystem::path(model.journal().entry(first)->currentName()).extension().string();
        // The typed text has no extension, so the file's own is added on commit: for a PDF, "Half
        // typed" becomes "Half typed.pdf". Here that name must not be in the journal yet.
        EXPECT_NE(model.journal().entry(first)->currentName(), "Half typed" + extension);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(opened->until(
            [&] { return model.journal().entry(first)->currentName() == "Half typed" + extension; }));
    }
}

// The rows made now, by position, with their places in the list.
std::map<int, QRect> madeRows(const Opened& opened) {
    // Sorted by position, because the map is keyed by the row's index. Positions without a widget
    // do not appear, so two neighbours in the map can be far apart in the list. The rectangles are
    // relative to the widget the rows stand in.
    std::map<int, QRect> made;
    for (const HistoryRow* row : opened.history()->findChildren<HistoryRow*>()) {
        made.emplace(row->index(), row->geometry());
    }
    return made;
}

// Makes entries as data only, without files behind them, for tests that put a journal in directly.
// Position i carries "Letter i.pdf", and positions 3, 10, 17 and so on are undone. The tests below
// rely on entries such as 0, 1, 2, 11, 12 and 499 not being undone.
std::vector<JournalEntry> fiveHundredEntries(const Uuid& folder) {
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 500; ++i) {
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.folderID = folder;
        entry.originalName = "scan" + std::to_string(i) + ".pdf";
        entry.newName = "Letter " + std::to_string(i) + ".pdf";
        entry.at = Date{800000000.0 + i};
        entry.identity = FileIdentity{"file-" + std::to_string(i), "volume"};
        entry.kind = FileKind::pdf;
        entry.basis = NamingBasis::model;
        // Rows of three heights: undone ones carry two captions more.
        entry.undoState = i % 7 == 3 ? UndoState::undone : UndoState::undoable;
        entries.push_back(entry);
    }
    return entries;
}

TEST(HistoryTab, FiveHundredRowsMakeOnlyTheRowsNearTheViewWhereverItScrolls) {
    auto opened = open("en");
    AppModel& model = *opened->model;
    opened->window->select(MainWindow::Tab::history);
    std::vector<JournalEntry> entries = fiveHundredEntries(model.folders().front().id);
    QElapsedTimer clock;
    clock.start();
    model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
    const qint64 shown = clock.elapsed();
    EXPECT_EQ(opened->history()->rowCount(), 500u);
    EXPECT_TRUE(opened->shown("undo-0"));
    EXPECT_FALSE(opened->find("undo-499"));
    const std::size_t made = opened->history()->madeRowCount();
    // A bound and not an exact number, since how many rows are made depends on their height and on
    // the window. It is far below 500, so making a widget for each entry would fail here.
    EXPECT_LT(made, 60u);

    auto* scroll = opened->find<QScrollArea>("history-list");
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    QApplication::processEvents();
    EXPECT_GT(bar->maximum(), 0);
    // At every step the view is covered by rows that exist, in order, none over another, as far apart as
    // rows are, and each shows its own entry: the places of the rows not made were as high as the rows.
    const auto checkView = [&](int value) {
        SCOPED_TRACE("scrolled to " + std::to_string(value));
        // The part of the list in view, in the same coordinates as the rows: it begins where the
        // scroll bar stands and is as high as the viewport.
        const QRect view(0, bar->value(), scroll->viewport()->width(), scroll->viewport()->height());
        const std::map<int, QRect> rows = madeRows(*opened);
        std::optional<std::pair<int, QRect>> previous;
        // The first pixel from the top of the view for which no row has been found yet. It moves
        // down as the rows are gone through.
        int covered = view.top();
        for (const auto& [index, place] : rows) {
            if (previous && previous->first + 1 == index) {
                // Neighbours are 10 pixels apart. QRect::bottom() is the last pixel inside, hence
                // the extra 1: a row from 0 to 49 is followed by one that begins at 60.
                EXPECT_EQ(place.top(), previous->second.bottom() + 1 + 10) << "row " << index;
            }
            // A jump in the numbers is allowed only outside the view. It occurs when a row being
            // edited is kept far away from the others, for instance row 0 while the end of the
            // list is shown.
            if (place.intersects(view) || (previous && previous->second.intersects(view))) {
                EXPECT_TRUE(!previous || previous->first + 1 == index || !place.intersects(view))
                    << "row " << index << " shown without the one above it";
            }
            // A row extends the covered stretch if it begins within the gap of 10 below it. With
            // 300 covered next, a row from 295 to 350 moves the mark to 351, and the neighbour at
            // 361 still connects. A row kept far above ends before the mark, and one behind a hole
            // begins too late, so neither moves it.
            if (place.top() <= covered + 10 && place.bottom() >= covered) {
                covered = place.bottom() + 1;
            }
            previous = {index, place};
        }
        // The rows must reach the bottom of the view, or the end of the list where that comes
        // first.
        EXPECT_GE(covered, std::min(view.bottom(), opened->history()->findChild<RowStack*>()->height() - 1));
        for (const auto& [index, place] : rows) {
            if (place.intersects(view)) {
                const JournalEntry& entry = model.journal().entries[static_cast<std::size_t>(index)];
                // The editor is on the line with the name the file carries now, so its object name
                // depends on whether the entry is undone.
                const std::string name =
                    entry.undoState == UndoState::undone ? "history-previous-" : "history-name-";
                const auto* editor = opened->find<NameEditor>(name + std::to_string(index));
                ASSERT_TRUE(editor) << "row " << index;
                EXPECT_EQ(editor->text(), qt(entry.currentName()));
            }
        }
        EXPECT_LT(rows.size(), 60u);
    };
    clock.restart();
    qint64 longestStep = 0;
    for (int step = 0; step <= 20; ++step) {
        QElapsedTimer paint;
        paint.start();
        // The maximum is read anew at each step, since it can change as rows are made. Steps 0 to
        // 20 are 21 positions, the first at the top and the last exactly at the end.
        bar->setValue(bar->maximum() * step / 20);
        // repaint() draws at once, whereas update() would only schedule it, so making the rows and
        // painting them both fall into the measured step. The checks come after the step's time is
        // taken, but the total printed below includes them.
        scroll->viewport()->repaint();
        longestStep = std::max(longestStep, paint.elapsed());
        checkView(bar->value());
    }
    // Seen, not asserted: how long the list takes is the benchmark's to judge.
    std::cout << "500 rows: shown in " << shown << " ms with " << made
              << " rows made; scrolling: longest step " << longestStep << " ms, 21 steps " << clock.elapsed()
              << " ms\n";
    EXPECT_EQ(bar->value(), bar->maximum());
    // Entry 499 is not undone, as 499 % 7 is 2 and not 3, so its row has an Undo button.
    EXPECT_TRUE(opened->shown("undo-499"));
    // For a person to look at: the end of the list, made as it came into view.
    const QString shots = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/main_window");
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(opened->window->grab().save(shots + "/history-500-end.png"));
    // Rows far from the view are given up again, and row() gives null for an entry without a
    // widget. The first row was there at the start and is gone at the end of the list.
    EXPECT_FALSE(opened->history()->row(entries.front().id));

    // A name being typed keeps its row, its text and its focus while the view scrolls far away, and nothing
    // is renamed.
    bar->setValue(0);
    checkView(0);
    HistoryRow* top = opened->history()->row(entries.front().id);
    ASSERT_TRUE(top);
    NameEditor* editor = top->editor();
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    QTest::keyClicks(editor, "Half typed");
    bar->setValue(bar->maximum());
    checkView(bar->maximum());
    // This time the first row survives the same scroll, because its editor has the focus. It has
    // to be the same object, or the typed text and the cursor would be lost.
    EXPECT_EQ(opened->history()->row(entries.front().id), top);
    EXPECT_EQ(editor->text(), "Half typed");
    EXPECT_TRUE(editor->hasFocus());
    settle();
    EXPECT_EQ(model.journal().entries.front().currentName(), entries.front().newName);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), qt(entries.front().newName));

    // A republish with one new entry keeps the rows by id and numbers them anew.
    bar->setValue(0);
    // One entry is added at the front and the last one is taken off, so the count stays at 500
    // while each remaining entry moves down by one. The row for the former first entry must be the
    // same widget, now numbered 1.
    const Uuid dropped = entries.back().id;
    JournalEntry fresh = entries.front();
    fresh.id = Uuid::random();
    fresh.identity = FileIdentity{"file-new", "volume"};
    entries.insert(entries.begin(), fresh);
    entries.pop_back();
    model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
    EXPECT_EQ(opened->history()->rowCount(), 500u);
    EXPECT_FALSE(opened->history()->row(dropped));
    EXPECT_EQ(opened->history()->row(entries[1].id), top);
    EXPECT_EQ(opened->find("undo-1"), top->findChild<QPushButton*>("undo-1"));
    EXPECT_FALSE(opened->find("undo-500"));
    checkView(0);
}

// Tab goes through the rows top to bottom, also past the rows made when the tab opened: the list scrolls
// along and makes the rows it reaches.
TEST(HistoryTab, TabReachesEveryRowInOrderAsTheListScrolls) {
    auto opened = open("en");
    AppModel& model = *opened->model;
    opened->window->select(MainWindow::Tab::history);
    model.setJournal(
        RenameJournal(HistoryLimit::fiveHundred, fiveHundredEntries(model.folders().front().id)));
    // The number of rows made when the list was filled. The walk goes 10 rows beyond it, so it can
    // only succeed if rows are made while Tab moves on.
    const std::size_t made = opened->history()->madeRowCount();
    auto* scroll = opened->find<QScrollArea>("history-list");
    opened->find("history-name-0")->setFocus(Qt::TabFocusReason);
    // Splits an object name at its last hyphen: "history-name-12" gives 12 and "history-name". A
    // name without a number at its end reads as 0, so focus that leaves the list after the first
    // row fails the check of the order.
    const auto stopOf = [](const QWidget* widget) {
        const QString name = widget->objectName();
        return std::pair(name.section('-', -1).toInt(), name.section('-', 0, -2));
    };
    std::vector<QString> firstRow;
    int row = 0;
    const int rows = static_cast<int>(made) + 10;
    while (row < rows) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        const auto [index, control] = stopOf(focused);
        // The focus may stay in the row or go to the next one. A skipped row or a step back fails,
        // as does a jump out of the list.
        ASSERT_TRUE(index == row || index == row + 1)
            << focused->objectName().toStdString() << " after row " << row;
        if (index == 0) {
            firstRow.push_back(control);
        }
        row = index;
        // The control Tab reached is in view (a name field far enough for its text cursor to show).
        const QRect place(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
        EXPECT_TRUE(scroll->viewport()->rect().intersects(place))
            << focused->objectName().toStdString() << " at " << place.y() << "+" << place.height() << " in "
            << scroll->viewport()->height();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The stops of the first row in the order Tab reaches them. The entry is not undone, so the
    // last stop is Undo and not Redo.
    EXPECT_EQ(firstRow, (std::vector<QString>{"history-name", "reveal", "preview", "undo"}));
    settle();
    // The walk has passed through name fields, and leaving a field commits it. With the text
    // unchanged, nothing may have been renamed.
    EXPECT_EQ(model.journal().entries.front().currentName(), model.journal().entries.front().newName);
}

// Rows are kept by entry id through a republish: a row where nothing changed is left alone, a row whose entry
// changed in place (undone, renamed by hand) is drawn anew, and a row that moved only takes its new number in
// every name it gives.
TEST(HistoryTab, ARepublishRedrawsChangedRowsRenumbersMovedOnesAndLeavesTheRestAlone) {
    auto opened = open("en");
    AppModel& model = *opened->model;
    opened->window->select(MainWindow::Tab::history);
    const std::vector<JournalEntry> all = fiveHundredEntries(model.folders().front().id);
    std::vector<JournalEntry> entries(all.begin(), all.begin() + 3);
    model.setJournal(RenameJournal(HistoryLimit::hundred, entries));
    HistoryTab& tab = *opened->history();
    // The row widgets in the order of the first three entries. They are compared by address later,
    // to tell a row that was kept from one that was made again.
    std::vector<HistoryRow*> rows;
    for (const JournalEntry& entry : entries) {
        rows.push_back(tab.row(entry.id));
        ASSERT_TRUE(rows.back());
    }
    // Each row names nine controls: both name lines, Show in folder, the notice, Preview, Undo, Redo and the
    // two captions of an undone entry.
    const std::map<int, int> threeRows{{0, 9}, {1, 9}, {2, 9}};
    EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(&tab), threeRows);

    {
        SCOPED_TRACE("the oldest entry renamed by hand");
        testing::RecordingWidgetChanges top(rows[0]);
        testing::RecordingWidgetChanges second(rows[1]);
        entries[2].editedAs = "Mine.pdf";
        model.setJournal(RenameJournal(HistoryLimit::hundred, entries));
        // The recorders have watched the two upper rows since before the journal was set. Neither
        // object names nor tooltips may have been set again there, although the whole journal was
        // published anew.
        EXPECT_EQ(top.renames + top.tooltips + second.renames + second.tooltips, 0);
        EXPECT_EQ(tab.row(entries[2].id), rows[2]);
        ASSERT_TRUE(opened->find<NameEditor>("history-name-2"));
        EXPECT_EQ(opened->find<NameEditor>("history-name-2")->text(), "Mine.pdf");
        EXPECT_EQ(opened->find<ElidedLabel>("history-previous-2")->fullText(), qt(entries[2].originalName));
    }
    {
        SCOPED_TRACE("two renames above, the second row undone in place");
        testing::RecordingWidgetChanges moved(rows[0]);
        entries[1].undoState = UndoState::undone;
        // The two entries go in front in the order given, so the former positions 0, 1 and 2
        // become 2, 3 and 4. The undone state was set on position 1 before that, which is why it
        // shows up at 3 below.
        entries.insert(entries.begin(), {all[11], all[12]});
        model.setJournal(RenameJournal(HistoryLimit::hundred, entries));
        for (std::size_t i = 2; i < entries.size(); ++i) {
            EXPECT_EQ(tab.row(entries[i].id), rows[i - 2]) << i;
        }
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(rows[0]), (std::map<int, int>{{2, 9}}));
        // The moved row takes nine new object names, one for each of its controls, and no new
        // tooltip. More work would mean that an unchanged entry had been drawn again.
        EXPECT_EQ(moved.renames, 9);
        EXPECT_EQ(moved.tooltips, 0);
        // The undone entry was redrawn, yet its row is still the same widget, as compared above,
        // and has nine names that all end in 3.
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(rows[1]), (std::map<int, int>{{3, 9}}));
        EXPECT_TRUE(opened->shown("redo-3"));
        EXPECT_FALSE(opened->shown("undo-3"));
        EXPECT_TRUE(opened->shown("undone-3"));
        EXPECT_TRUE(opened->shown("will-not-rename-3"));
        ASSERT_TRUE(opened->find<NameEditor>("history-previous-3"));
        EXPECT_EQ(opened->find<NameEditor>("history-previous-3")->text(), qt(entries[3].originalName));
        EXPECT_EQ(opened->find<ElidedLabel>("history-name-3")->fullText(), qt(entries[3].newName));
        EXPECT_EQ(opened->find<NameEditor>("history-name-4")->text(), "Mine.pdf");
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(&tab),
                  (std::map<int, int>{{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}}));
    }
}

// A new rename at the top moves the rows below it down with their pixels: what the window then shows is what
// painting it afresh shows, with the list at the top and scrolled down alike.
TEST(HistoryTab, RowsMovedDownByANewRenameShowWhatPaintingThemAfreshShows) {
    auto opened = open("en");
    AppModel& model = *opened->model;
    opened->window->select(MainWindow::Tab::history);
    std::vector<JournalEntry> entries = fiveHundredEntries(model.folders().front().id);
    model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
    QScrollBar* bar = opened->find<QScrollArea>("history-list")->verticalScrollBar();
    QApplication::processEvents();
    for (const int scrolled : {0, 300}) {
        bar->setValue(scrolled);
        // Undone entries make rows of another height arrive now and then.
        for (int arrived = 0; arrived < 8; ++arrived) {
            SCOPED_TRACE("scrolled to " + std::to_string(scrolled) + ", arrival " + std::to_string(arrived));
            JournalEntry fresh = entries[static_cast<std::size_t>(arrived)];
            fresh.id = Uuid::random();
            fresh.newName = "Arrived " + std::to_string(arrived) + ".pdf";
            // One in and one out keeps the list at 500 entries, so each arrival moves the
            // remaining rows down without changing how many there are.
            entries.insert(entries.begin(), fresh);
            entries.pop_back();
            model.setJournal(RenameJournal(HistoryLimit::fiveHundred, entries));
            EXPECT_TRUE(testing::shownPixels(opened->window.get()) ==
                        testing::freshPixels(opened->window.get()));
        }
    }
    // The scroll position is a distance from the top and is not corrected for rows that arrive
    // above. The content moves down under a bar that stays at 300.
    EXPECT_EQ(bar->value(), 300);
}

// ---- Screenshots, for a person to look at

TEST(MainWindow, ScreenshotsOfBothTabsInThreeLanguages) {
    // ORRINEL_BINARY_DIR is a string literal supplied by the build, joined to the path at compile
    // time. mkpath() also succeeds if the directory exists, so repeated runs overwrite their
    // pictures.
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/main_window");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        {
            // A paused folder with a receipt template of its own, so that one picture shows a
            // normal card, a paused one and, once expanded, an override beside the two banners.
            WatchedFolder scans = folderNamed("Scans");
            scans.isEnabled = false;
            scans.receiptTemplateOverride = "{sender} {date} {amount}";
            auto opened = open(Launch{{{"ORRINEL_LANGUAGE", language},
                                       {"ORRINEL_SCENARIO", "paused"},
                                       {"ORRINEL_MODEL", "appleIntelligenceOff"}},
                                      {Scenario::folder(), scans}});
            QTest::mouseClick(opened->find<QAbstractButton>("expand-folder-1"), Qt::LeftButton);
            opened->window->resize(780, 720);
            // Lets the new size and the expanded card go through the layout before the window is
            // drawn into the picture.
            QApplication::processEvents();
            EXPECT_TRUE(opened->window->grab().save(folder + "/folders-" + qt(language) + ".png"));
        }
        {
            // The new-folder sheet with its photo editor emptied: it names the template of Settings.
            auto opened = open(language, {{"ORRINEL_NO_FOLDERS", "1"}});
            QTest::mouseClick(opened->shown<QPushButton>("add-folder"), Qt::LeftButton);
            NewFolderSheet* sheet = opened->folders()->sheet();
            ASSERT_TRUE(sheet);
            sheet->findChild<TemplateChipField*>("new-folder-photo-template")->setTemplateText("");
            settle();
            EXPECT_TRUE(sheet->grab().save(folder + "/new-folder-sheet-" + qt(language) + ".png"));
        }
        Launch setup{{{"ORRINEL_LANGUAGE", language}, {"ORRINEL_SCENARIO", "ordinary-downloads"}}};
        setup.journalEntries = 3;
        auto opened = open(setup);
        AppModel& model = *opened->model;
        opened->window->select(MainWindow::Tab::history);
        QTest::mouseClick(opened->find<QPushButton>("undo-1"), Qt::LeftButton);
        ASSERT_TRUE(opened->until([&] { return model.journal().entries[1].undoState == UndoState::undone; }));
        // Copied before the rename below replaces the journal; its id is used afterwards to find
        // the entry in its newer form.
        const JournalEntry third = model.journal().entries[2];
        model.rename(third, "Swisscom March.pdf");
        ASSERT_TRUE(opened->until([&] { return model.journal().entry(third.id)->editedAs.has_value(); }));
        // Set only after the undo has ended, because the next action on a row takes away the
        // notice it had. The picture then shows an undone row with its notice next to one renamed
        // by hand.
        model.setRowNotice(Strings::undoneWithDifferentName("IMG_2291 2.jpg", language),
                           model.journal().entries[1].id);
        QApplication::processEvents();
        EXPECT_TRUE(opened->window->grab().save(folder + "/history-" + qt(language) + ".png"));

        // A name too long for a file name, typed by hand: the row shows it shortened and the tab says why; a
        // folder no program could show is said in its row.
        const JournalEntry first = model.journal().entries[0];
        model.rename(first, "Quarterly statement of the Northwind Traders account for the second half of the "
                            "fiscal year with every appendix and the auditors remarks.pdf");
        ASSERT_TRUE(opened->until([&] { return model.journal().entry(first.id)->editedAs.has_value(); }));
        auto viewer = std::make_shared<RecordingFileViewer>();
        viewer->opens = false;
        model.setFileViewer(viewer);
        // The entry is read from the journal again, as the copy taken earlier still has the name
        // from before the rename by hand.
        model.revealInFinder(*model.journal().entry(third.id));
        ASSERT_TRUE(opened->until([&] { return model.rowNotices().count(third.id) == 1; }));
        QApplication::processEvents();
        EXPECT_TRUE(opened->window->grab().save(folder + "/history-long-name-" + qt(language) + ".png"));
    }
}

} // namespace
} // namespace orrinel
