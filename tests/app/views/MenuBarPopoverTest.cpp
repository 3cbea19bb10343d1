#include "app/views/MenuBarPopover.h"

#include "app/shell/AppModel.h"
#include "app/views/NameEditor.h"
#include "app/views/PopoverHistoryRow.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"
#include "core/model/UndoFailure.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RecordingWidgetChanges.h"
#include "tests/support/ScreenPixels.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {
namespace {

using ViewStyle::qt;

const std::vector<std::string> languages{"en", "fr", "de"};

// The whole application over the harness, started, with the popover shown in a popup as the tray shows it.
// The buttons' requests to the program are written down.
struct Shown {
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QWidget> popup;
    MenuBarPopover* popover = nullptr;
    std::vector<std::string> requests;

    template <class T = QWidget> T* find(const QString& name) const { return popup->findChild<T*>(name); }
    // A control shown now (not merely present in a hidden part).
    template <class T = QWidget> T* shown(const QString& name) const {
        T* widget = find<T>(name);
        return widget && widget->isVisibleTo(popup.get()) ? widget : nullptr;
    }
    QString text(const QString& name) const {
        const auto* label = shown<QLabel>(name);
        return label ? label->text() : QStringLiteral("<hidden>");
    }
    NameEditor* editor(const QString& name) const { return shown<NameEditor>(name); }
};

// `renames`: how many files the scenario renames before the popover opens.
std::unique_ptr<Shown> show(AppModel::Environment environment, std::size_t renames = 0) {
    auto shown = std::make_unique<Shown>();
    environment.emplace("ORRINEL_SCENARIO", renames > 0 ? "ordinary-downloads" : "still-writing");
    shown->model = AppModel::makeUITest(environment);
    AppModel& model = *shown->model;
    bool started = false;
    model.start([&] { started = true; });
    EXPECT_TRUE(testing::processEventsUntil([&] { return started; }));
    if (renames > 0) {
        EXPECT_TRUE(testing::processEventsUntil([&] { return model.journal().count() >= renames; }));
        EXPECT_TRUE(
            testing::processEventsUntil([&] { return !model.isWorking() && model.workByFolder().empty(); }));
    }

    shown->popup = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(shown->popup.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Shown* self = shown.get();
    MenuBarPopover::Actions actions;
    actions.openMainWindow = [self] { self->requests.push_back("open main window"); };
    actions.openSettings = [self] { self->requests.push_back("open settings"); };
    actions.quit = [self] { self->requests.push_back("quit"); };
    shown->popover = new MenuBarPopover(model, std::move(actions), shown->popup.get());
    layout->addWidget(shown->popover);
    shown->popup->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown->popup.get()));
    return shown;
}

// Lets the model's queued work run for a while without expecting anything.
void settle() {
    QTest::qWait(150);
}

// The position of the newest entry that can be undone (the files are renamed in no fixed order, and not every
// entry can be undone).
int undoableIndex(const AppModel& model) {
    const auto& entries = model.journal().entries;
    const auto found = std::find_if(entries.begin(), entries.end(), [](const JournalEntry& entry) {
        return entry.undoState == UndoState::undoable;
    });
    EXPECT_NE(found, entries.end());
    return static_cast<int>(found - entries.begin());
}

// A row's identifier: the prefix and the row's position.
QString at(const char* prefix, int index) {
    return QString::fromLatin1(prefix) + QString::number(index);
}

// A typed name with the extension of the entry's file, which the model keeps.
std::string withExtensionOf(const JournalEntry& entry, const std::string& stem) {
    return stem + std::filesystem::path(entry.newName).extension().string();
}

TEST(MenuBarPopoverListHeight, FollowsTheRowsUpToTheScreensCap) {
    struct Case {
        const char* label;
        std::optional<int> visibleFrame;
        std::size_t entries;
        std::size_t notices;
        int height;
    };
    const std::vector<Case> cases = {
        {"three entries on a 900-high screen", 900, 3, 0, 128},
        {"forty entries reach the cap", 900, 40, 0, 580},
        {"a low screen's cap is raised to 180", 400, 40, 0, 180},
        {"a screen of exactly 500 caps at 180", 500, 10, 0, 180},
        {"row notices add 15 each", 900, 3, 2, 158},
        {"notices count whether or not their entry is listed", 900, 0, 1, 35},
        {"no screen caps at 480", std::nullopt, 40, 0, 480},
        {"no screen, few rows", std::nullopt, 2, 0, 92},
        {"the largest history on a tall screen", 2000, 500, 0, 1680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MenuBarPopover::listHeight(c.visibleFrame, c.entries, c.notices), c.height);
    }
}

TEST(MenuBarPopover, StatusLinesFollowThePauseTheQueueAndTheReadiness) {
    struct Case {
        const char* label;
        bool paused;
        QueueReadiness readiness;
        int64_t queued;
        bool isWorking;
        // Expected: shown lines (a hidden one is empty).
        bool pausedNotice;
        bool statusLine;
        bool working;
        bool waiting;
        bool reason;
    };
    const std::vector<Case> cases = {
        {"paused with 2 queued, whatever the readiness", true, QueueReadiness::waitingForMains(), 2, true,
         true, false, false, true, false},
        {"paused with nothing queued", true, QueueReadiness::paused(), 0, false, true, false, false, false,
         false},
        {"on battery with 1 queued", false, QueueReadiness::waitingForMains(), 1, false, false, true, false,
         true, true},
        {"running with 5 queued", false, QueueReadiness::run(), 5, false, false, true, true, false, false},
        {"running and working with none queued", false, QueueReadiness::run(), 0, true, false, true, true,
         false, false},
        {"idle", false, QueueReadiness::run(), 0, false, false, true, false, false, false},
        {"too hot with nothing queued", false, QueueReadiness::waitingForCooling(ThermalState::serious), 0,
         false, false, true, false, false, false},
        {"too hot with 3 queued", false, QueueReadiness::waitingForCooling(ThermalState::critical), 3, true,
         false, true, false, true, true},
    };
    for (const std::string& language : languages) {
        auto shown = show({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *shown->model;
        ASSERT_EQ(model.folders().size(), 1u);
        const Uuid folder = model.folders().front().id;
        for (const Case& c : cases) {
            SCOPED_TRACE(language + ": " + c.label);
            model.changeSettings([&](Settings& settings) { settings.isPaused = c.paused; });
            model.setReadiness(c.readiness);
            model.setIsWorking(c.isWorking);
            model.setWorkByFolder(c.queued > 0 ? std::map<Uuid, int64_t>{{folder, c.queued}}
                                               : std::map<Uuid, int64_t>{});

            EXPECT_EQ(shown->text("paused-notice"),
                      c.pausedNotice ? qt(Strings::pausedNotice(language)) : "<hidden>");
            EXPECT_EQ(shown->text("status-line"),
                      c.statusLine ? qt(Strings::menuStatus(1, model.renamedThisLaunch(), language))
                                   : "<hidden>");
            EXPECT_EQ(shown->shown("working") != nullptr, c.working);
            EXPECT_EQ(shown->text("waiting-line"),
                      c.waiting ? qt(Strings::filesWaitingShort(c.queued, language)) : "<hidden>");
            EXPECT_EQ(shown->text("waiting-reason"),
                      c.reason ? qt(MenuBarPopover::readinessReason(c.readiness, language)) : "<hidden>");
            const auto* pause = shown->shown<QPushButton>("toggle-pause");
            ASSERT_NE(pause, nullptr);
            EXPECT_EQ(pause->text(),
                      qt(c.paused ? Strings::resumeMenu(language) : Strings::pauseEverything(language)));
        }
        if (const auto* working = shown->find<QProgressBar>("working")) {
            EXPECT_EQ(working->toolTip(), qt(Strings::readingFiles(language)));
        }
    }
}

TEST(MenuBarPopover, TextsAreTheSettingsLanguagesAndOnlyExactCodesTranslate) {
    struct Case {
        std::string language;
        QString paused;
        QString battery;
        QString buttons;
        QString status;
    };
    const std::vector<Case> cases = {
        {"en", "Paused — new files are not being renamed.",
         "Renaming is paused while this computer is on battery.",
         "Open Orrinel|Open Settings|Pause everything|Quit", "Watching 2 folders · 0 renamed"},
        {"fr", "Suspendu — les nouveaux fichiers ne sont pas renommés.",
         "Le renommage est en pause tant que cet ordinateur fonctionne sur batterie.",
         "Ouvrir Orrinel|Ouvrir les réglages|Tout suspendre|Quitter", "2 dossiers surveillés · 0 renommés"},
        {"de", "Pausiert — neue Dateien werden nicht umbenannt.",
         "Das Umbenennen pausiert, solange dieser Computer im Batteriebetrieb läuft.",
         "Orrinel öffnen|Einstellungen öffnen|Alles pausieren|Beenden", "2 Ordner überwacht · 0 umbenannt"},
        {"de-CH", "Paused — new files are not being renamed.",
         "Renaming is paused while this computer is on battery.",
         "Open Orrinel|Open Settings|Pause everything|Quit", "Watching 2 folders · 0 renamed"},
        {"FR", "Paused — new files are not being renamed.",
         "Renaming is paused while this computer is on battery.",
         "Open Orrinel|Open Settings|Pause everything|Quit", "Watching 2 folders · 0 renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        auto shown = show({{"ORRINEL_LANGUAGE", c.language}});
        AppModel& model = *shown->model;
        // Two enabled folders and a disabled one: only the enabled are counted.
        std::vector<WatchedFolder> folders = model.folders();
        for (const bool enabled : {true, false}) {
            WatchedFolder more = folders.front();
            more.id = Uuid::random();
            more.isEnabled = enabled;
            folders.push_back(more);
        }
        model.setFolders(folders);
        EXPECT_EQ(shown->text("status-line"), c.status);
        QStringList buttons;
        for (const char* name : {"open-orrinel", "open-settings", "toggle-pause", "quit"}) {
            const auto* button = shown->shown<QPushButton>(name);
            ASSERT_NE(button, nullptr) << name;
            buttons << button->text();
            EXPECT_EQ(button->accessibleName(), button->text());
        }
        EXPECT_EQ(buttons.join('|'), c.buttons);
        // No updater on Linux: no check for updates.
        EXPECT_EQ(shown->find("check-for-updates"), nullptr);

        model.setReadiness(QueueReadiness::waitingForMains());
        model.setWorkByFolder({{folders.front().id, 1}});
        EXPECT_EQ(shown->text("waiting-reason"), c.battery);
        model.changeSettings([](Settings& settings) { settings.isPaused = true; });
        EXPECT_EQ(shown->text("paused-notice"), c.paused);
    }
}

TEST(MenuBarPopover, TheModelLineShowsEveryStateButAvailable) {
    for (const std::string& language : languages) {
        auto shown = show({{"ORRINEL_LANGUAGE", language}});
        AppModel& model = *shown->model;
        for (const ModelAvailability availability : ModelAvailability::allCases()) {
            SCOPED_TRACE(language + ": " + std::string(availability.rawValue()));
            model.setAvailability(availability);
            const auto title = availability.title(language);
            EXPECT_EQ(shown->text("popover-model"), title ? qt(*title) : "<hidden>");
        }
    }
    auto german = show({{"ORRINEL_LANGUAGE", "de"}});
    german->model->setAvailability(ModelAvailability::notReady);
    EXPECT_EQ(german->text("popover-model"), "Das lokale Sprachmodell wird noch vorbereitet.");
}

TEST(MenuBarPopover, ButtonsReachTheModelAndTheProgram) {
    auto shown = show({{"ORRINEL_LANGUAGE", "en"}});
    AppModel& model = *shown->model;

    // Pausing leaves the popover open and flips the title once the model has applied it.
    QTest::mouseClick(shown->shown<QPushButton>("toggle-pause"), Qt::LeftButton);
    EXPECT_TRUE(testing::processEventsUntil([&] { return model.settings().isPaused; }));
    EXPECT_TRUE(shown->popup->isVisible());
    EXPECT_EQ(shown->shown<QPushButton>("toggle-pause")->text(), "Resume");
    // The readiness is published by the pump, whose next tick may be half a minute away when nothing waits.
    model.pump();
    EXPECT_TRUE(testing::processEventsUntil([&] { return model.readiness() == QueueReadiness::paused(); }));

    QTest::mouseClick(shown->shown<QPushButton>("toggle-pause"), Qt::LeftButton);
    EXPECT_TRUE(testing::processEventsUntil([&] { return !model.settings().isPaused; }));
    EXPECT_EQ(shown->shown<QPushButton>("toggle-pause")->text(), "Pause everything");
    EXPECT_TRUE(shown->requests.empty());

    // Opening a window closes the popover first; so does quitting.
    for (const auto& [button, request] : std::vector<std::pair<QString, std::string>>{
             {"open-orrinel", "open main window"}, {"open-settings", "open settings"}, {"quit", "quit"}}) {
        SCOPED_TRACE(request);
        shown->requests.clear();
        shown->popup->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->popup.get()));
        ASSERT_EQ(QApplication::activePopupWidget(), shown->popup.get());
        QTest::mouseClick(shown->shown<QPushButton>(button), Qt::LeftButton);
        EXPECT_EQ(shown->requests, std::vector<std::string>{request});
        EXPECT_FALSE(shown->popup->isVisible());
    }
}

TEST(MenuBarPopover, TheListShowsOnlyWhenTheHistoryHoldsEntries) {
    {
        SCOPED_TRACE("an empty journal");
        auto shown = show({});
        EXPECT_EQ(shown->shown("popover-list"), nullptr);
        EXPECT_EQ(shown->popover->rowCount(), 0u);
        // The popover ends below the buttons.
        const QWidget* quit = shown->shown("quit");
        ASSERT_NE(quit, nullptr);
        EXPECT_LE(shown->popover->height() - quit->geometry().bottom(), 14);
    }
    {
        SCOPED_TRACE("history switched off");
        auto shown = show({{"ORRINEL_SCENARIO", "history-off"}});
        EXPECT_TRUE(testing::processEventsUntil([&] { return shown->model->renamedThisLaunch() >= 1; }));
        settle();
        EXPECT_EQ(shown->shown("popover-list"), nullptr);
        EXPECT_EQ(shown->popover->rowCount(), 0u);
    }
    {
        SCOPED_TRACE("three renames");
        auto shown = show({}, 3);
        AppModel& model = *shown->model;
        ASSERT_EQ(model.journal().count(), 3u);
        auto* list = shown->shown<QScrollArea>("popover-list");
        ASSERT_NE(list, nullptr);
        const std::optional<int> frame = shown->popover->visibleFrameHeight();
        EXPECT_EQ(list->height(), MenuBarPopover::listHeight(frame, 3, 0));
        EXPECT_EQ(shown->popover->rowCount(), 3u);
        EXPECT_EQ(shown->text("status-line"), "Watching 1 folder · 3 renamed");

        shown->popover->setVisibleFrameHeight(900);
        EXPECT_EQ(list->height(), 128);
        // A row notice adds its line; the list grows with it, counted even for an entry not listed.
        model.setRowNotice("The file is gone.", model.journal().entries[1].id);
        model.setRowNotice("Elsewhere.", Uuid::random());
        EXPECT_EQ(list->height(), 158);
        EXPECT_EQ(shown->text("popover-notice-1"), "The file is gone.");
        EXPECT_EQ(shown->shown("popover-notice-0"), nullptr);
        model.setRowNotice(std::nullopt, model.journal().entries[1].id);
        EXPECT_EQ(shown->shown("popover-notice-1"), nullptr);
        EXPECT_EQ(list->height(), 143);
    }
}

// `count` entries made from `sample` (renamed, not undone, every seventh undone), newest first, followed by
// `kept` unchanged: a long history whose last rows are files the scenario really renamed.
RenameJournal longJournal(const JournalEntry& sample, int count, const std::vector<JournalEntry>& kept = {}) {
    RenameJournal journal(HistoryLimit::fiveHundred, {});
    for (int n = 0; n < count; ++n) {
        JournalEntry entry = sample;
        entry.id = Uuid::random();
        entry.originalName = "Scan " + std::to_string(n) + ".pdf";
        entry.newName = "Renamed " + std::to_string(n) + ".pdf";
        entry.editedAs.reset();
        entry.undoneAs.reset();
        entry.undoState = n % 7 == 3 ? UndoState::undone : UndoState::undoable;
        journal.entries.push_back(entry);
    }
    journal.entries.insert(journal.entries.end(), kept.begin(), kept.end());
    return journal;
}

// The rows made now, by position, with their places in the list.
std::map<int, QRect> madeRows(const Shown& shown) {
    std::map<int, QRect> made;
    for (const JournalEntry& entry : shown.model->journal().entries) {
        if (const PopoverHistoryRow* row = shown.popover->row(entry.id)) {
            made.emplace(row->index(), row->geometry());
        }
    }
    EXPECT_EQ(made.size(), shown.popover->madeRowCount());
    return made;
}

// Whatever the list is scrolled to, the view is covered by rows that exist, one below the other in the
// journal's order, and each row in view shows its own entry under its own number.
void expectViewCovered(const Shown& shown) {
    const QScrollArea* list = shown.popover->list();
    const QScrollBar* bar = list->verticalScrollBar();
    const QRect view(0, bar->value(), list->viewport()->width(), list->viewport()->height());
    SCOPED_TRACE("scrolled to " + std::to_string(bar->value()));
    const std::map<int, QRect> rows = madeRows(shown);
    std::optional<std::pair<int, QRect>> previous;
    // Below the list's top margin.
    int covered = std::max(view.top(), 6);
    for (const auto& [index, place] : rows) {
        if (previous && previous->first + 1 == index) {
            EXPECT_EQ(place.top(), previous->second.bottom() + 1) << "row " << index;
        }
        if (place.top() <= covered && place.bottom() >= covered) {
            covered = place.bottom() + 1;
        }
        previous = {index, place};
    }
    EXPECT_GE(covered, std::min(view.bottom(), list->widget()->height() - 6));
    const auto& entries = shown.model->journal().entries;
    for (const auto& [index, place] : rows) {
        if (!place.intersects(view)) {
            continue;
        }
        const JournalEntry& entry = entries.at(static_cast<std::size_t>(index));
        const bool undone = entry.undoState == UndoState::undone;
        const auto* editor =
            shown.find<NameEditor>(at(undone ? "popover-previous-" : "popover-name-", index));
        ASSERT_NE(editor, nullptr) << "row " << index;
        EXPECT_EQ(editor->text(), qt(entry.currentName())) << "row " << index;
        EXPECT_NE(shown.find<QPushButton>(at(undone ? "popover-redo-" : "popover-undo-", index)), nullptr);
    }
}

TEST(MenuBarPopover, ALongHistoryIsListedInFullButOnlyTheRowsNearTheViewAreMade) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    // Hidden, as the popover is but for the moments it is open: few rows are made.
    shown->popup->hide();
    model.setJournal(longJournal(model.journal().entries.front(), 500));
    EXPECT_EQ(shown->popover->rowCount(), 500u);
    EXPECT_LT(shown->popover->madeRowCount(), 60u);
    EXPECT_NE(shown->find(at("popover-name-", 0)), nullptr);
    EXPECT_EQ(shown->find(at("popover-name-", 499)), nullptr);

    shown->popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->popup.get()));
    auto* list = shown->shown<QScrollArea>("popover-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->height(), MenuBarPopover::listHeight(shown->popover->visibleFrameHeight(), 500, 0));
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The places of the rows not made are as high as the rows, a line or two each.
    EXPECT_GT(list->widget()->height(), 500 * 20);
    for (int step = 0; step <= 25; ++step) {
        bar->setValue(bar->maximum() * step / 25);
        list->viewport()->repaint();
        expectViewCovered(*shown);
        // The rows within a view's and a window's height above and below the view.
        EXPECT_LT(shown->popover->madeRowCount(), 100u);
    }
    EXPECT_NE(shown->shown(at("popover-name-", 499)), nullptr);
    EXPECT_EQ(shown->find(at("popover-name-", 0)), nullptr);
    // For a person to look at: the middle of the list, made as it came into view, with its scroll bar (shown
    // in a later turn of the event loop).
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    expectViewCovered(*shown);
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/popover");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(shown->popup->grab().save(folder + "/popover-500-middle.png"));
    // Back at the top, the first rows are made again, showing their entries.
    bar->setValue(0);
    expectViewCovered(*shown);
    EXPECT_EQ(shown->editor(at("popover-name-", 0))->text(), "Renamed 0.pdf");
}

// A row scrolled into view renames its own file by hand, and a name being typed in a row keeps its row, its
// text and its focus while the list scrolls far away and new renames arrive above.
TEST(PopoverEditableName, ARowScrolledIntoViewRenamesItsFileAndATypedNameOutlivesScrollingAway) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    shown->popup->activateWindow();
    const std::vector<JournalEntry> renamed = model.journal().entries;
    model.setJournal(longJournal(renamed.front(), 496, renamed));
    QScrollBar* bar = shown->popover->list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    expectViewCovered(*shown);

    // The last rows are the files the scenario renamed.
    const auto undoable = std::find_if(renamed.begin(), renamed.end(), [](const JournalEntry& entry) {
        return entry.undoState == UndoState::undoable;
    });
    ASSERT_NE(undoable, renamed.end());
    const int i = 496 + static_cast<int>(undoable - renamed.begin());
    const JournalEntry target = model.journal().entries[static_cast<std::size_t>(i)];
    ASSERT_EQ(target.undoState, UndoState::undoable);
    NameEditor* editor = shown->editor(at("popover-name-", i));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), qt(target.newName));
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    const std::string typed = withExtensionOf(target, "Typed far below");
    QTest::keyClicks(editor, "Half");

    // Scrolled to the top, a new rename above: the row is kept with what is typed, numbered anew.
    PopoverHistoryRow* row = shown->popover->row(target.id);
    bar->setValue(0);
    expectViewCovered(*shown);
    RenameJournal journal = model.journal();
    JournalEntry arrived = journal.entries.front();
    arrived.id = Uuid::random();
    arrived.newName = "Arrived.pdf";
    journal.entries.insert(journal.entries.begin(), arrived);
    model.setJournal(journal);
    ASSERT_EQ(model.journal().entries[static_cast<std::size_t>(i) + 1].id, target.id);
    EXPECT_EQ(shown->popover->row(target.id), row);
    EXPECT_EQ(row->editor(), editor);
    EXPECT_EQ(editor->objectName(), at("popover-name-", i + 1));
    EXPECT_EQ(editor->text(), "Half");
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(shown->editor("popover-name-0")->text(), "Arrived.pdf");
    settle();
    EXPECT_EQ(model.journal().entry(target.id)->currentName(), target.newName);

    // Back down, Return renames the file the row stands for.
    bar->setValue(bar->maximum());
    editor->setText(qt(typed));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return model.journal().entry(target.id)->currentName() == typed; }));
    EXPECT_TRUE(testing::processEventsUntil([&] { return !editor->isRenaming(); }));
    EXPECT_EQ(editor->text(), qt(typed));
    expectViewCovered(*shown);
}

// Tab goes through the rows top to bottom, each row's name before its Undo or Redo, also past the rows made
// when the popover opened: the list scrolls along and makes the rows it reaches.
TEST(MenuBarPopover, TabReachesEveryRowInOrderAsTheListScrolls) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    shown->popup->activateWindow();
    model.setJournal(longJournal(model.journal().entries.front(), 500));
    const QScrollArea* list = shown->popover->list();
    const int rows = static_cast<int>(shown->popover->madeRowCount()) + 10;
    shown->editor("popover-name-0")->setFocus(Qt::TabFocusReason);
    std::vector<QString> stops;
    int row = 0;
    while (row < rows) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const QString name = focused->objectName();
        const int index = name.section('-', -1).toInt();
        ASSERT_TRUE(index == row || index == row + 1) << name.toStdString() << " after row " << row;
        if (index <= 3) {
            stops.push_back(name);
        }
        row = index;
        const QRect place(focused->mapTo(list->viewport(), QPoint()), focused->size());
        EXPECT_TRUE(list->viewport()->rect().intersects(place)) << name.toStdString();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // Row 3 was undone: its editable name is the previous one, and it offers Redo.
    EXPECT_EQ(stops, (std::vector<QString>{"popover-name-0", "popover-undo-0", "popover-name-1",
                                           "popover-undo-1", "popover-name-2", "popover-undo-2",
                                           "popover-previous-3", "popover-redo-3"}));
    settle();
    EXPECT_EQ(model.journal().entries.front().currentName(), model.journal().entries.front().newName);
}

TEST(PopoverHistoryRow, ShowsWhichNameIsEditableByTheEntrysState) {
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        auto shown = show({{"ORRINEL_LANGUAGE", language}}, 3);
        AppModel& model = *shown->model;
        const int i = undoableIndex(model);
        const JournalEntry newest = model.journal().entries[i];
        ASSERT_NE(newest.originalName, newest.newName);

        // Renamed, not undone: the original name struck above, the new name editable, Undo.
        auto* previous = shown->shown<QLabel>(at("popover-previous-", i));
        ASSERT_NE(previous, nullptr);
        EXPECT_TRUE(previous->font().strikeOut());
        EXPECT_EQ(previous->toolTip(), qt(newest.originalName));
        NameEditor* name = shown->editor(at("popover-name-", i));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), qt(newest.newName));
        EXPECT_EQ(name->toolTip(), qt(Strings::editName(language)));
        auto* undo = shown->shown<QPushButton>(at("popover-undo-", i));
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(undo->text(), qt(Strings::undo(language)));
        EXPECT_EQ(shown->shown(at("popover-redo-", i)), nullptr);
        EXPECT_EQ(shown->shown(at("popover-notice-", i)), nullptr);

        // Undo reaches the model, which renames the file back: the original name editable above, the given
        // name struck below, Redo.
        PopoverHistoryRow* row = shown->popover->row(newest.id);
        QTest::mouseClick(undo, Qt::LeftButton);
        ASSERT_TRUE(testing::processEventsUntil(
            [&] { return row->layout() == PopoverHistoryRow::Layout::restored; }));
        EXPECT_EQ(model.journal().entries[i].undoState, UndoState::undone);
        NameEditor* restored = shown->editor(at("popover-previous-", i));
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->text(), qt(newest.originalName));
        auto* struck = shown->shown<QLabel>(at("popover-name-", i));
        ASSERT_NE(struck, nullptr);
        EXPECT_TRUE(struck->font().strikeOut());
        EXPECT_EQ(struck->toolTip(), qt(newest.newName));
        auto* redo = shown->shown<QPushButton>(at("popover-redo-", i));
        ASSERT_NE(redo, nullptr);
        EXPECT_EQ(redo->text(), qt(Strings::redo(language)));
        EXPECT_EQ(shown->shown(at("popover-undo-", i)), nullptr);
        EXPECT_EQ(shown->popover->row(newest.id), row);

        // Redo brings the given name back.
        QTest::mouseClick(redo, Qt::LeftButton);
        ASSERT_TRUE(testing::processEventsUntil(
            [&] { return row->layout() == PopoverHistoryRow::Layout::notRestored; }));
        ASSERT_NE(shown->editor(at("popover-name-", i)), nullptr);
        EXPECT_EQ(shown->editor(at("popover-name-", i))->text(), qt(newest.newName));
        EXPECT_NE(shown->shown(at("popover-undo-", i)), nullptr);

        // A given name equal to the restored one: a single editable line.
        RenameJournal journal = model.journal();
        journal.entries[2].newName = journal.entries[2].originalName;
        model.setJournal(journal);
        EXPECT_EQ(shown->shown("popover-previous-2"), nullptr);
        ASSERT_NE(shown->editor("popover-name-2"), nullptr);
        EXPECT_EQ(shown->editor("popover-name-2")->text(), qt(journal.entries[2].originalName));
        EXPECT_NE(shown->shown("popover-undo-2"), nullptr);
    }
}

TEST(PopoverHistoryRow, ARedoTheModelRefusesShowsItsRowNotice) {
    auto shown = show({{"ORRINEL_LANGUAGE", "fr"}}, 3);
    AppModel& model = *shown->model;
    const int i = undoableIndex(model);
    const JournalEntry entry = model.journal().entries[i];
    QTest::mouseClick(shown->shown<QPushButton>(at("popover-undo-", i)), Qt::LeftButton);
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return model.journal().entries[i].undoState == UndoState::undone; }));
    // Redo pressed twice before the first has finished (the button stays enabled): the second finds the file
    // carrying its given name again, and the model says so in the row.
    auto* redo = shown->shown<QPushButton>(at("popover-redo-", i));
    ASSERT_NE(redo, nullptr);
    QTest::mouseClick(redo, Qt::LeftButton);
    QTest::mouseClick(redo, Qt::LeftButton);
    // The refusal can be told before the first redo's journal is published: both are waited for.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return model.rowNotices().count(entry.id) == 1 &&
               model.journal().entries[i].undoState == UndoState::undoable;
    }));
    EXPECT_EQ(model.rowNotices().at(entry.id), "Ce fichier porte déjà le nom donné par Orrinel.");
    EXPECT_EQ(shown->text(at("popover-notice-", i)), qt(model.rowNotices().at(entry.id)));
    EXPECT_NE(shown->shown(at("popover-undo-", i)), nullptr);
}

// After Undo or Redo the focus stays on the row's link (Redo in the place of Undo), not in a name field:
// typing and leaving renames nothing. The row's earlier notice goes as the action starts.
TEST(PopoverHistoryRow, AfterUndoOrRedoTheFocusStaysOnTheLinkAndTypingRenamesNothing) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    shown->popup->activateWindow();
    const int i = undoableIndex(model);
    const JournalEntry entry = model.journal().entries[i];
    for (const bool undoing : {true, false}) {
        SCOPED_TRACE(undoing ? "Undo" : "Redo");
        model.setRowNotice("Said by an earlier action", entry.id);
        ASSERT_NE(shown->shown(at("popover-notice-", i)), nullptr);
        auto* pressed = shown->shown<QPushButton>(at(undoing ? "popover-undo-" : "popover-redo-", i));
        ASSERT_NE(pressed, nullptr);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(model.rowNotices().count(entry.id), 0u);
        ASSERT_TRUE(testing::processEventsUntil([&] {
            return (model.journal().entries[i].undoState == UndoState::undone) == undoing &&
                   shown->shown(at(undoing ? "popover-redo-" : "popover-undo-", i));
        }));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, shown->find(at(undoing ? "popover-redo-" : "popover-undo-", i)));
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(focused), nullptr);
        QTest::keyClicks(focused, "Budget");
        shown->find("toggle-pause")->setFocus(Qt::MouseFocusReason);
        settle();
        const JournalEntry now = *model.journal().entry(entry.id);
        EXPECT_EQ(now.currentName(), undoing ? entry.originalName : entry.newName);
        EXPECT_FALSE(now.editedAs);
    }
}

// Rows are kept by entry id through a republish: a row where nothing changed is left alone, a row whose entry
// changed in place (renamed by hand, undone) is drawn anew, and a row that moved only takes its new number in
// every name it gives.
TEST(PopoverHistoryRow, ARepublishRedrawsChangedRowsRenumbersMovedOnesAndLeavesTheRestAlone) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    RenameJournal journal = model.journal();
    ASSERT_EQ(journal.entries.size(), 3u);
    for (std::size_t i = 0; i < journal.entries.size(); ++i) {
        JournalEntry& entry = journal.entries[i];
        entry.originalName = "Scan_000" + std::to_string(i) + ".pdf";
        entry.newName = "Letter " + std::to_string(i) + ".pdf";
        entry.editedAs.reset();
        entry.undoState = UndoState::undoable;
    }
    // Older renames below, more than the list shows: it scrolls from the start.
    for (int n = 0; n < 20; ++n) {
        JournalEntry older = journal.entries.back();
        older.id = Uuid::random();
        older.newName = "Older " + std::to_string(n) + ".pdf";
        journal.entries.push_back(older);
    }
    model.setJournal(journal);
    QApplication::processEvents();
    std::vector<PopoverHistoryRow*> rows;
    for (std::size_t i = 0; i < 3; ++i) {
        rows.push_back(shown->popover->row(journal.entries[i].id));
        ASSERT_NE(rows.back(), nullptr);
    }
    // Each row names five controls, numbered by its place: both name lines, Undo, Redo and the notice.
    const QWidget* list = shown->popover->list();
    const auto fivePerRow = [&] {
        std::map<int, int> numbers;
        for (std::size_t i = 0; i < journal.entries.size(); ++i) {
            numbers[static_cast<int>(i)] = 5;
        }
        return numbers;
    };
    EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(list), fivePerRow());

    {
        SCOPED_TRACE("the third entry renamed by hand");
        testing::RecordingWidgetChanges top(rows[0]);
        testing::RecordingWidgetChanges second(rows[1]);
        journal.entries[2].editedAs = "Mine.pdf";
        model.setJournal(journal);
        EXPECT_EQ(top.renames + top.tooltips + second.renames + second.tooltips, 0);
        EXPECT_EQ(shown->popover->row(journal.entries[2].id), rows[2]);
        ASSERT_NE(shown->editor("popover-name-2"), nullptr);
        EXPECT_EQ(shown->editor("popover-name-2")->text(), "Mine.pdf");
    }
    // The rows stand one below the other in the journal's order, none over another.
    const auto expectStacked = [&] {
        std::optional<int> below;
        for (const JournalEntry& entry : journal.entries) {
            const QRect place = shown->popover->row(entry.id)->geometry();
            if (below) {
                EXPECT_EQ(place.top(), *below) << entry.newName;
            }
            below = place.bottom() + 1;
        }
    };
    const auto arrive = [&](const std::string& name) {
        JournalEntry arrived = journal.entries.front();
        arrived.id = Uuid::random();
        arrived.editedAs.reset();
        arrived.newName = name;
        journal.entries.insert(journal.entries.begin(), arrived);
    };
    {
        SCOPED_TRACE("a rename above");
        testing::RecordingWidgetChanges moved(rows[0]);
        arrive("Arrived 0.pdf");
        model.setJournal(journal);
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(rows[0]), (std::map<int, int>{{1, 5}}));
        EXPECT_EQ(moved.renames, 5);
        EXPECT_EQ(moved.tooltips, 0);
        expectStacked();
        // The rows moved down with their pixels: the popup shows what painting it afresh shows.
        EXPECT_TRUE(testing::shownPixels(shown->popup.get()) == testing::freshPixels(shown->popup.get()));
    }
    {
        SCOPED_TRACE("another rename above, the second row undone in place");
        journal.entries[2].undoState = UndoState::undone;
        arrive("Arrived 1.pdf");
        model.setJournal(journal);
        for (std::size_t i = 2; i < 2 + rows.size(); ++i) {
            EXPECT_EQ(shown->popover->row(journal.entries[i].id), rows[i - 2]) << i;
        }
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(rows[0]), (std::map<int, int>{{2, 5}}));
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(rows[1]), (std::map<int, int>{{3, 5}}));
        EXPECT_NE(shown->shown(at("popover-redo-", 3)), nullptr);
        EXPECT_EQ(shown->shown(at("popover-undo-", 3)), nullptr);
        ASSERT_NE(shown->editor(at("popover-previous-", 3)), nullptr);
        EXPECT_EQ(shown->editor(at("popover-previous-", 3))->text(), "Scan_0001.pdf");
        auto* struck = shown->shown<QLabel>(at("popover-name-", 3));
        ASSERT_NE(struck, nullptr);
        EXPECT_EQ(struck->toolTip(), "Letter 1.pdf");
        EXPECT_EQ(struck->accessibleName(), "Letter 1.pdf");
        EXPECT_EQ(shown->editor(at("popover-name-", 4))->text(), "Mine.pdf");
        EXPECT_EQ(shown->editor(at("popover-name-", 0))->text(), "Arrived 1.pdf");
        EXPECT_EQ(testing::RecordingWidgetChanges::numbersIn(list), fivePerRow());
        expectStacked();
    }
}

TEST(PopoverHistoryRow, HoveringShowsAFaintBackground) {
    auto shown = show({}, 3);
    PopoverHistoryRow* row = shown->popover->row(shown->model->journal().entries.front().id);
    ASSERT_NE(row, nullptr);
    const QPoint corner(2, row->height() / 2);
    const QColor before = row->grab().toImage().pixelColor(corner);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovered());
    const QColor hovered = row->grab().toImage().pixelColor(corner);
    EXPECT_NE(hovered, before);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isHovered());
    EXPECT_EQ(row->grab().toImage().pixelColor(corner), before);
}

// How the user leaves (or does not leave) a name in the popover, and what the model is asked for then.
TEST(PopoverEditableName, CommitsOnEveryWayOutAndRevertsOnEscape) {
    struct Case {
        const char* label;
        // What is typed around the file's extension (none: nothing), and what the field then holds.
        std::optional<std::string> typed;
        std::string spacesAround;
        std::function<void(Shown&, NameEditor&)> leave;
        // The name the journal holds afterwards, without the extension (none: unchanged).
        std::optional<std::string> renamedTo;
        bool popupOpen = true;
    };
    const auto returnKey = [](Shown&, NameEditor& editor) { QTest::keyClick(&editor, Qt::Key_Return); };
    const auto escape = [](Shown&, NameEditor& editor) { QTest::keyClick(&editor, Qt::Key_Escape); };
    const auto otherField = [](Shown& shown, NameEditor&) {
        shown.editor("popover-name-1")->setFocus(Qt::TabFocusReason);
    };
    const auto closePopup = [](Shown& shown, NameEditor&) { shown.popup->close(); };
    const std::vector<Case> cases = {
        {"Return, with spaces around", "Quarterly report", "  ", returnKey, "Quarterly report"},
        {"Return on blank", std::nullopt, "   ", returnKey, std::nullopt},
        {"Return on the same name", std::nullopt, "", returnKey, std::nullopt},
        {"the focus moves on", "Budget 2026", "", otherField, "Budget 2026"},
        {"the popover closes", "Budget 2026", "", closePopup, "Budget 2026", false},
        {"Escape drops the text and keeps the popover open", "Budget 2026", "", escape, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto shown = show({}, 3);
        AppModel& model = *shown->model;
        const JournalEntry entry = model.journal().entries.front();
        NameEditor* editor = shown->editor("popover-name-0");
        ASSERT_NE(editor, nullptr);
        shown->popup->activateWindow();
        editor->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(editor->hasFocus());
        if (c.typed || !c.spacesAround.empty()) {
            editor->selectAll();
            const std::string name = c.typed ? withExtensionOf(entry, *c.typed) : std::string();
            QTest::keyClicks(editor, qt(c.spacesAround + name + c.spacesAround));
        } else {
            QTest::keyClick(editor, Qt::Key_End);
        }
        c.leave(*shown, *editor);

        if (c.renamedTo) {
            const std::string renamed = withExtensionOf(entry, *c.renamedTo);
            ASSERT_TRUE(testing::processEventsUntil(
                [&] { return model.journal().entries.front().currentName() == renamed; }));
            EXPECT_EQ(model.notice(), Strings::nameIsYours("en"));
            EXPECT_TRUE(testing::processEventsUntil([&] { return !editor->isRenaming(); }));
            EXPECT_EQ(editor->text(), qt(renamed));
        } else {
            settle();
            EXPECT_EQ(model.journal().entries.front(), entry);
            EXPECT_EQ(model.notice(), std::nullopt);
            EXPECT_EQ(editor->text(), qt(entry.newName));
            EXPECT_FALSE(editor->isRenaming());
        }
        EXPECT_EQ(shown->popup->isVisible(), c.popupOpen);
        if (std::string(c.label).starts_with("Escape")) {
            EXPECT_FALSE(editor->hasFocus());
        }
    }
}

// A name too long for a file name typed in the popover is shortened, and the notice says so, not that the
// name was taken.
TEST(PopoverEditableName, ATypedNameTooLongIsSaidToBeShortened) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    const JournalEntry entry = model.journal().entries.front();
    NameEditor* editor = shown->editor("popover-name-0");
    ASSERT_NE(editor, nullptr);
    shown->popup->activateWindow();
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    QTest::keyClicks(editor, qt(withExtensionOf(entry, std::string(145, 'x'))));
    QTest::keyClick(editor, Qt::Key_Return);
    // 120 bytes in all, the extension kept.
    const std::string extension = std::filesystem::path(entry.newName).extension().string();
    const std::string cut = std::string(120 - extension.size(), 'x') + extension;
    ASSERT_TRUE(
        testing::processEventsUntil([&] { return model.journal().entry(entry.id)->currentName() == cut; }));
    EXPECT_TRUE(testing::processEventsUntil([&] { return model.notice().has_value(); }));
    EXPECT_EQ(model.notice(), Strings::renamedShortened(cut, "en"));
}

TEST(PopoverEditableName, ANameBeingTypedSurvivesANewRename) {
    auto shown = show({}, 3);
    AppModel& model = *shown->model;
    const JournalEntry typedIn = model.journal().entries[1];
    PopoverHistoryRow* row = shown->popover->row(typedIn.id);
    NameEditor* editor = shown->editor("popover-name-1");
    ASSERT_NE(editor, nullptr);
    shown->popup->activateWindow();
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    QTest::keyClicks(editor, "Half typ");
    editor->setCursorPosition(4);

    // A new rename arrives at the top, and the newest entry's name changes meanwhile.
    RenameJournal journal = model.journal();
    JournalEntry arrived = journal.entries.back();
    arrived.id = Uuid::random();
    arrived.originalName = "Scan_0099.pdf";
    arrived.newName = "Rechnung Sunrise.pdf";
    journal.entries.front().editedAs = "Renamed elsewhere.pdf";
    journal.entries.insert(journal.entries.begin(), arrived);
    model.setJournal(journal);

    EXPECT_EQ(shown->popover->row(typedIn.id), row);
    EXPECT_EQ(row->editor(), editor);
    EXPECT_EQ(editor->objectName(), "popover-name-2");
    EXPECT_EQ(editor->text(), "Half typ");
    EXPECT_EQ(editor->cursorPosition(), 4);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(model.journal().entry(typedIn.id)->currentName(), typedIn.currentName());
    // The rows around it follow the journal.
    ASSERT_NE(shown->editor("popover-name-0"), nullptr);
    EXPECT_EQ(shown->editor("popover-name-0")->text(), "Rechnung Sunrise.pdf");
    ASSERT_NE(shown->editor("popover-name-1"), nullptr);
    EXPECT_EQ(shown->editor("popover-name-1")->text(), "Renamed elsewhere.pdf");
    EXPECT_EQ(shown->popover->rowCount(), 4u);

    // Return then renames the file the typed name was meant for.
    const std::string typed = withExtensionOf(typedIn, "Half typed");
    editor->setText(qt(typed));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return model.journal().entry(typedIn.id)->currentName() == typed; }));
}

TEST(MenuBarPopover, Screenshots) {
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/popover");
    QDir().mkpath(folder);
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        auto shown = show({{"ORRINEL_LANGUAGE", language}}, 3);
        AppModel& model = *shown->model;
        const int i = undoableIndex(model);
        const Uuid newest = model.journal().entries[i].id;
        QTest::mouseClick(shown->shown<QPushButton>(at("popover-undo-", i)), Qt::LeftButton);
        ASSERT_TRUE(testing::processEventsUntil(
            [&] { return model.journal().entries[i].undoState == UndoState::undone; }));
        model.setRowNotice(
            std::string(UndoFailure(UndoFailure::renamedSinceBySomeoneElse).undoMessage(language)), newest);
        model.setAvailability(ModelAvailability::notReady);
        model.setReadiness(QueueReadiness::waitingForMains());
        model.setWorkByFolder({{model.folders().front().id, 2}});
        QTest::qWait(50);
        EXPECT_TRUE(shown->popup->grab().save(folder + "/popover-" + qt(language) + ".png"));

        model.changeSettings([](Settings& settings) { settings.isPaused = true; });
        model.setRowNotice(std::nullopt, newest);
        model.setAvailability(ModelAvailability::available);
        QTest::qWait(50);
        EXPECT_TRUE(shown->popup->grab().save(folder + "/popover-paused-" + qt(language) + ".png"));

        model.changeSettings([](Settings& settings) { settings.isPaused = false; });
        model.setReadiness(QueueReadiness::run());
        model.setIsWorking(true);
        QTest::qWait(50);
        ASSERT_NE(shown->shown("working"), nullptr);
        EXPECT_TRUE(shown->popup->grab().save(folder + "/popover-working-" + qt(language) + ".png"));
    }
}

} // namespace
} // namespace orrinel
