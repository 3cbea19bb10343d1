/*
 * Tests the settings window on top of a whole AppModel in its UI-test mode, driving the real
 * controls and checking what reaches the model, the store and the screen. The window edits a
 * draft: a change goes into the draft, is applied to the model asynchronously, and comes back as a
 * published value that the window must merge without losing newer edits. SettingsRig starts the
 * model and opens the window; PublishedSettings and SettingsWrites count what an action causes.
 * Results arrive through the event loop, so tests wait for a condition, then a little longer to
 * catch an apply too many.
 */
#include "app/views/SettingsView.h"

#include "adapters/vlm/ScriptedModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FakeScheduler.h"
#include "app/shell/WindowPresenter.h"
#include "app/views/TemplateChipField.h"
#include "core/model/MemoryStorage.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Strings.h"
#include "core/naming/NameTemplate.h"
#include "tests/app/views/support/QtApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

// Starts the application without folders, which leaves the journal empty; tests that need journal
// entries leave this variable out.
AppModel::Environment noFolders() {
    return {{"ORRINEL_NO_FOLDERS", "1"}};
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The settings window over the whole application as the UI-test mode composes it, started, with the typing
// pause on a scheduler the test moves.
struct SettingsRig {
    // The model is started and any stored settings are applied before a window exists, so the
    // window meets them as settings already in force. Recorders made after the rig do not count
    // that apply.
    explicit SettingsRig(AppModel::Environment environment = {},
                         std::optional<Settings> stored = std::nullopt)
        : model(AppModel::makeUITest(environment)) {
        bool started = false;
        model->start([&] { started = true; });
        // The start reports back through the event loop, so it has to run here. EXPECT is used
        // because ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
        if (stored) {
            apply(*stored);
        }
        // The factory captures the rig itself, so a rig must stay where it was built. It also
        // notes the view in a plain pointer for the tests, which the rig never deletes.
        presenter = WindowPresenter::makeSettings([this]() -> QWidget* {
            view = new SettingsView(*model, scheduler, links, [this](const QUrl& url) {
                // The address is recorded before the answer, so attempts that fail are in the list
                // as well.
                opened.push_back(url);
                return opens;
            });
            return view;
        });
    }

    // Applies settings past the window and returns once the model reports it done, so a test can
    // go on from a known state.
    void apply(const Settings& settings) {
        bool done = false;
        model->applySettings(settings, [&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }

    // May be called again after the window was closed. Activating the window matters for the tests
    // that move the keyboard focus.
    void open() {
        WindowPresenter::openSettings(*presenter, model->settings().language);
        QApplication::setActiveWindow(presenter->window());
        settle();
    }

    // Lets the lanes' results arrive.
    static void settle(std::chrono::milliseconds time = 200ms) {
        // Runs the event loop for a fixed time. That something does not happen cannot be waited
        // for as a condition, so tests let this time pass and then check that nothing came.
        QTest::qWait(static_cast<int>(time.count()));
    }

    // Null before the window exists, and also when no child has both this name and this type;
    // dereferencing the result needs an open window and the right type.
    template <class T = QWidget> T* find(const char* name) const {
        return presenter->window() ? presenter->window()->findChild<T*>(name) : nullptr;
    }
    // Qt reports a widget as visible only if its parents are too, so this is false in a closed
    // window. A widget scrolled out of the form still counts as visible.
    bool shows(const char* name) const {
        const QWidget* widget = find(name);
        return widget && widget->isVisible();
    }

    // Members are destroyed from the last to the first: the presenter goes before the scheduler
    // and the model that the window was given, so this order must stay.
    std::unique_ptr<AppModel> model;
    // Its time moves only through advance(), so a typing pause never runs out by itself, however
    // long a test really waits.
    FakeScheduler scheduler;
    MakerLinks links{QUrl("https://example.org/privacy/"), QUrl("https://example.org/terms/")};
    std::vector<QUrl> opened;
    bool opens = true; // false: the desktop has no program for the links
    SettingsView* view = nullptr;
    std::unique_ptr<WindowPresenter> presenter;
};

// Every value the applied settings take, in order.
struct PublishedSettings {
    explicit PublishedSettings(AppModel& model) : m_model(model) {
        // The context object ties the connection to the recorder's life. Tests create one per loop
        // pass on the same model, and a finished one must not be called again.
        QObject::connect(&model, &AppModel::settingsChanged, &m_context,
                         [this] { values.push_back(m_model.settings()); });
    }
    // Equal values in a row are kept too, so the size is the number of signals and not of
    // differences.
    std::vector<Settings> values;

private:
    AppModel& m_model;
    QObject m_context;
};

// Applies of the settings as they reach the store: every apply writes the settings, changed or not, so an
// apply that republishes equal settings is counted too.
struct SettingsWrites {
    // m_before is worked out from m_storage, so m_storage has to be declared first. If the store
    // is of another kind the cast gives null, the expectation below fails, and count() stays at 0
    // instead of crashing.
    explicit SettingsWrites(AppModel& model)
        : m_storage(std::dynamic_pointer_cast<MemoryStorage>(model.store()->storage())),
          m_before(m_storage ? m_storage->writeCount(OrrinelStore::settingsKey) : 0) {
        EXPECT_TRUE(m_storage) << "the UI-test mode keeps its settings in memory";
    }
    // Counts from the creation of this object: with 3 writes before it and 4 now, the result is 1.
    int count() const { return m_storage ? m_storage->writeCount(OrrinelStore::settingsKey) - m_before : 0; }

private:
    std::shared_ptr<MemoryStorage> m_storage;
    int m_before;
};

// Sets fields of different kinds (texts, choices, a switch and the language), so that the opening
// test can compare several sorts of control with the values behind them.
Settings storedSettings() {
    Settings settings = Settings::withLanguage("fr");
    settings.templateText = "{date} {title}";
    settings.instruction = "Noms courts";
    settings.dateStyle = DateStyle::dotted;
    settings.historyLimit = HistoryLimit::twoHundred;
    settings.renamesOnBatteryToo = false;
    return settings;
}

TEST(SettingsViewDraft, OpeningSeedsTheDraftAndAppliesNothing) {
    SettingsRig rig(noFolders(), storedSettings());
    // Taken before the window opens, so the draft is compared with what was in force before the
    // window could change anything.
    const Settings applied = rig.model->settings();
    PublishedSettings published(*rig.model);
    SettingsWrites writes(*rig.model);
    rig.open();
    // A window that applied its own seeding would do so through the event loop, so time passes
    // before the counts are read.
    rig.settle();

    EXPECT_EQ(rig.view->draft(), applied);
    EXPECT_TRUE(published.values.empty());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(rig.find<TemplateChipField>("field-template")->templateText(), "{date} {title}");
    EXPECT_EQ(rig.find<QLineEdit>("field-instruction")->text(), "Noms courts");
    // The picker names each style by an example date, so the dotted style appears as a date with
    // dots.
    EXPECT_EQ(rig.find<QComboBox>("picker-date-style")->currentText(), "14.07.2026");
    EXPECT_EQ(rig.find<QComboBox>("picker-history")->currentText(), "200");
    // The switch follows renamesOnBatteryToo directly: false means unchecked, in spite of what the
    // widget's name suggests.
    EXPECT_FALSE(rig.find<QCheckBox>("toggle-ac-power")->isChecked());
    // The window is in the applied language.
    EXPECT_EQ(rig.find<QCheckBox>("toggle-telemetry")->text(), qs(Strings::sendUsageCounts("fr")));
    EXPECT_EQ(rig.find<QLabel>("settings-version")->text(), "Orrinel 0.3.2");
}

TEST(SettingsViewDraft, EachControlAppliesItsChangeOnce) {
    SettingsRig rig(noFolders());
    rig.open();
    // Each case has a change made on the widget and a test of the applied settings that turns true
    // once the change has arrived.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool(const Settings&)> applied;
    };
    // The cases share one window, so changes add up from one to the next. The three switches start
    // on, hence the negated checks, and the picker positions count from 0: index 3 of the history
    // picker is five hundred.
    const std::vector<Case> cases{
        {"toggle-ac-power", [&] { rig.find<QCheckBox>("toggle-ac-power")->click(); },
         [](const Settings& s) { return !s.renamesOnBatteryToo; }},
        {"toggle-telemetry", [&] { rig.find<QCheckBox>("toggle-telemetry")->click(); },
         [](const Settings& s) { return !s.telemetryEnabled; }},
        {"toggle-menu-bar", [&] { rig.find<QCheckBox>("toggle-menu-bar")->click(); },
         [](const Settings& s) { return !s.showsMenuBarIcon; }},
        {"picker-confidence", [&] { rig.find<QComboBox>("picker-confidence")->setCurrentIndex(2); },
         [](const Settings& s) { return s.confidenceFloor == ConfidenceFloor::eager; }},
        {"picker-history", [&] { rig.find<QComboBox>("picker-history")->setCurrentIndex(3); },
         [](const Settings& s) { return s.historyLimit == HistoryLimit::fiveHundred; }},
        {"field-photo-template",
         [&] { rig.find<TemplateChipField>("field-photo-template")->appendToken(NameToken::date); },
         [](const Settings& s) { return s.photoTemplate == "{original} {title} {date}"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Created anew in each pass, so both counts start from zero just before the change.
        PublishedSettings published(*rig.model);
        SettingsWrites writes(*rig.model);
        const Settings before = rig.model->settings();
        test.change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return test.applied(rig.model->settings()); }, 10000));
        // The change has arrived by now; the extra time lets a second apply show up, if there is
        // one.
        rig.settle();
        ASSERT_EQ(published.values.size(), 1u);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(rig.view->draft(), rig.model->settings());
        // Shows that the case changed something, since a click without effect could otherwise pass
        // as a single clean-looking apply.
        EXPECT_FALSE(before == rig.model->settings());
    }
}

TEST(SettingsViewDraft, ATemplateThatDoesNotParseIsNotAppliedAndComesBackAfterAnotherChange) {
    SettingsRig rig(noFolders());
    rig.open();
    PublishedSettings published(*rig.model);
    auto* field = rig.find<TemplateChipField>("field-template");
    // The editor hands over a template with no placeholder left, which the naming pipeline rejects.
    field->setTemplateText("Scan");
    // Setting the text from code does not stand for typing, so the signal of an edit is emitted by
    // hand.
    Q_EMIT field->templateEdited("Scan");
    // Makes sure that the text is one the parser rejects; otherwise the checks below would prove
    // nothing.
    ASSERT_FALSE(NameTemplate::parse(field->templateText()).hasValue());
    rig.settle();
    EXPECT_TRUE(published.values.empty());
    EXPECT_EQ(rig.model->settings().templateText, Settings::defaultTemplate);
    // The rejected text stays in the draft and the editor.
    EXPECT_EQ(rig.view->draft().templateText, field->templateText());

    // A valid change elsewhere in the window triggers an apply. The rejected template must not
    // travel with it, nor keep the switch from being applied.
    rig.find<QCheckBox>("toggle-telemetry")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->settings().telemetryEnabled; }, 10000));
    rig.settle();
    EXPECT_EQ(rig.model->settings().templateText, Settings::defaultTemplate);
    EXPECT_EQ(rig.view->draft().templateText, Settings::defaultTemplate);
    // Once the other change is applied, the draft and the editor return to the template in force,
    // so the rejected text is given up at this point and not before.
    EXPECT_EQ(field->templateText(), Settings::defaultTemplate);
}

TEST(SettingsViewDraft, APauseFromElsewhereReachesTheWindowWithoutAnotherApply) {
    SettingsRig rig(noFolders());
    rig.open();
    PublishedSettings published(*rig.model);
    SettingsWrites writes(*rig.model);
    bool paused = false;
    // Made on the model, as from another part of the application, so the window hears of it only
    // through the published settings.
    rig.model->setPaused(true, [&] { paused = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return paused; }, 10000));
    rig.settle();
    // The draft takes over the outside change; comparing the whole draft on the next line shows
    // that the other fields still match.
    EXPECT_TRUE(rig.view->draft().isPaused);
    EXPECT_EQ(rig.view->draft(), rig.model->settings());
    // The pause's own apply only: the window applied nothing back.
    EXPECT_EQ(published.values.size(), 1u);
    EXPECT_EQ(writes.count(), 1);
}

TEST(SettingsViewDraft, TypingIsAppliedWhenItPausesNotPerKeystroke) {
    SettingsRig rig(noFolders());
    rig.open();
    PublishedSettings published(*rig.model);
    SettingsWrites writes(*rig.model);
    auto* field = rig.find<QLineEdit>("field-instruction");
    field->setFocus();
    QTest::keyClicks(field, "Short");
    // One millisecond short of the pause, which pins the limit from below; the step of 1 ms
    // further down reaches it exactly.
    rig.scheduler.advance(SettingsView::typingPause - 1ms);
    // Real time passes here while the scheduler stands still, so nothing may be applied yet.
    rig.settle();
    EXPECT_TRUE(published.values.empty());
    EXPECT_EQ(writes.count(), 0);

    rig.scheduler.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().instruction == "Short"; }, 10000));
    rig.settle();
    // Five keystrokes end in a single published value, so the pause starts over with each key and
    // does not queue one apply per letter.
    ASSERT_EQ(published.values.size(), 1u);
    EXPECT_EQ(writes.count(), 1);
    // No timer may be left behind, or it would apply the same text a second time later.
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
}

TEST(SettingsViewDraft, LeavingTheFieldAppliesAtOnce) {
    SettingsRig rig(noFolders());
    rig.open();
    auto* field = rig.find<QLineEdit>("field-instruction");
    field->setFocus();
    QTest::keyClicks(field, "Keep dates");
    // Takes the focus away from the field. The scheduler is never moved in this test, so the apply
    // can come only from leaving the field.
    rig.find<QCheckBox>("toggle-menu-bar")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().instruction == "Keep dates"; }, 10000));
    // The pending pause has to be cancelled along with it, otherwise a second apply would follow.
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
}

TEST(SettingsViewDraft, AFocusedFieldIsNotOverwrittenByAnOlderApply) {
    SettingsRig rig(noFolders());
    rig.open();
    PublishedSettings published(*rig.model);
    auto* field = rig.find<QLineEdit>("field-instruction");
    field->setFocus();
    QTest::keyClicks(field, "ab");
    // The pause after "ab" runs out and its apply begins. The result arrives through the event
    // loop, which leaves room to type before it is back.
    rig.scheduler.advance(SettingsView::typingPause);
    // Typed while that apply is under way.
    QTest::keyClicks(field, "c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().instruction == "ab"; }, 10000));
    rig.settle();
    // The model says "ab" at this moment, yet the field keeps the newer "abc"; writing the echo
    // into it would lose the last letter.
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_EQ(rig.view->draft().instruction, "abc");

    // A change from elsewhere while the field is focused leaves the typing alone as well.
    rig.model->setPaused(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view->draft().isPaused; }, 10000));
    EXPECT_EQ(field->text(), "abc");

    // The "c" began a pause of its own, which now runs out and brings the rest of the text to the
    // model.
    rig.scheduler.advance(SettingsView::typingPause);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().instruction == "abc"; }, 10000));
    rig.settle();
    // The pause came from outside while text was waiting. The later apply sends the whole draft,
    // so the draft must have taken the pause over, or this would switch it off again.
    EXPECT_TRUE(rig.model->settings().isPaused);
    std::vector<std::string> instructions;
    // Repeats are folded because the pause is published too, with the text unchanged: "ab", "ab",
    // "abc" becomes "ab", "abc". A step back to an older text would still stand out.
    for (const Settings& value : published.values) {
        if (instructions.empty() || instructions.back() != value.instruction) {
            instructions.push_back(value.instruction);
        }
    }
    EXPECT_EQ(instructions, (std::vector<std::string>{"ab", "abc"}));
}

// Quick changes in a row: the echo of the first, published while the second is still being applied, neither
// turns the second back on screen nor costs it when a third change is made before its own echo.
TEST(SettingsViewDraft, QuickChangesInARowAreAllKept) {
    SettingsRig rig(noFolders());
    rig.open();
    auto* battery = rig.find<QCheckBox>("toggle-ac-power");
    auto* icon = rig.find<QCheckBox>("toggle-menu-bar");
    auto* telemetry = rig.find<QCheckBox>("toggle-telemetry");
    const Settings before = rig.model->settings();
    // All three switches must start on, so that one click turns each of them off and the checks
    // for false mean something.
    ASSERT_TRUE(before.renamesOnBatteryToo && before.showsMenuBarIcon && before.telemetryEnabled);

    std::promise<void> release;
    // A shared future can be copied, which lets the task posted below carry its own copy.
    std::shared_future<void> released = release.get_future().share();
    // Clicked before the lane is blocked, so this change can finish while the next one has to
    // wait.
    battery->click();
    // The second change's store write waits behind this, so the first one's echo comes alone.
    rig.model->serialLane().post([released] { released.wait(); });
    icon->click();
    // Shows that the first change came through although the lane is blocked behind it. If this
    // fails and the test returns early, destroying the promise makes the future ready, which frees
    // the lane before the rig is torn down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->settings().renamesOnBatteryToo; }, 10000));
    // Gives the window time to take in the echo, which still has the icon switched on because it
    // was published without the second change.
    rig.settle(50ms);
    EXPECT_FALSE(icon->isChecked()) << "the first change's echo turned the second one back";
    EXPECT_FALSE(rig.view->draft().showsMenuBarIcon);
    // The third change is built on the draft while the second is still waiting. Had the draft
    // fallen back to the echo, this apply would carry the old icon value and undo the second
    // change.
    telemetry->click();
    // Lets the lane go on; the second and third changes are then written in the order in which
    // they were made.
    release.set_value();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->settings().telemetryEnabled; }, 10000));
    rig.settle();
    const Settings& after = rig.model->settings();
    EXPECT_FALSE(after.renamesOnBatteryToo);
    EXPECT_FALSE(after.showsMenuBarIcon) << "the second change was lost";
    EXPECT_FALSE(after.telemetryEnabled);
    // With everything applied, draft and model agree again, and the switches checked below must
    // match both.
    EXPECT_EQ(rig.view->draft(), after);
    EXPECT_FALSE(battery->isChecked());
    EXPECT_FALSE(icon->isChecked());
    EXPECT_FALSE(telemetry->isChecked());
}

TEST(SettingsViewDraft, TextsSwitchLanguageOnceTheLanguageIsApplied) {
    SettingsRig rig(noFolders());
    rig.open();
    auto* picker = rig.find<QComboBox>("picker-language");
    std::vector<QString> names;
    for (int index = 0; index < picker->count(); ++index) {
        names.push_back(picker->itemText(index));
    }
    // Each language is listed under its own name whatever language the window is in, so that
    // someone can find theirs in a window they cannot read.
    EXPECT_EQ(names, (std::vector<QString>{"English", "Deutsch", "Français"}));
    picker->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().language == "de"; }, 10000));
    // No extra time is allowed here: the texts must already have changed when the model reports
    // the new language.
    EXPECT_EQ(rig.find<QPushButton>("settings-done")->text(), qs(Strings::done("de")));
    EXPECT_EQ(rig.find<QCheckBox>("toggle-launch-at-login")->text(), qs(Strings::launchAtLogin("de")));
    // Checked again after the switch, since translating the other texts must leave these names
    // alone.
    EXPECT_EQ(picker->itemText(2), "Français");
    EXPECT_EQ(rig.presenter->window()->windowTitle(), WindowPresenter::settingsTitle("de"));
}

TEST(SettingsViewDates, TheQuestionComesOnlyWhenTheJournalHasEntries) {
    // Both passes make the same change; the journal alone decides whether the question appears.
    for (const bool withEntries : {false, true}) {
        SCOPED_TRACE(withEntries ? "entries" : "empty journal");
        AppModel::Environment environment;
        if (!withEntries) {
            environment["ORRINEL_NO_FOLDERS"] = "1";
        }
        SettingsRig rig(environment);
        if (withEntries) {
            // The entries come in some time after the start, so the test waits for them; changing
            // the style too early would look like the empty case.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->journal().entries.empty(); }, 20000));
        }
        rig.open();
        rig.find<QComboBox>("picker-date-style")->setCurrentIndex(2);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return rig.model->settings().dateStyle == DateStyle::dotted; }, 10000));
        // Needed for the empty journal above all: a question that comes late must have had time to
        // appear.
        rig.settle();
        EXPECT_EQ(rig.view->isAskingAboutDates(), withEntries);
        if (withEntries) {
            QMessageBox* question = rig.view->dateQuestion();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->text(), qs(Strings::applyDateFormatToRenamed("en")));
            // This answer only has to close the question; the style itself was applied before the
            // question was put.
            question->findChild<QPushButton*>("date-question-only-new")->click();
            rig.settle();
            EXPECT_FALSE(rig.view->isAskingAboutDates());
            // Back again: asked again.
            rig.find<QComboBox>("picker-date-style")->setCurrentIndex(0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view->isAskingAboutDates(); }, 10000));
            // The other answer closes the question as well, so both buttons are covered in one
            // run.
            rig.view->dateQuestion()->findChild<QPushButton*>("date-question-rename-existing")->click();
            rig.settle();
            EXPECT_FALSE(rig.view->isAskingAboutDates());
        }
    }
}

TEST(SettingsViewDates, TheSortNoteFollowsTheDraftAtOnce) {
    SettingsRig rig(noFolders());
    rig.open();
    auto* picker = rig.find<QComboBox>("picker-date-style");
    // Looks for the note by its text among all visible labels, so it does not depend on which
    // label carries it.
    const auto sortNoteShown = [&](const std::string& text) {
        for (QLabel* label : rig.presenter->window()->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == qs(text)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(sortNoteShown(Strings::dateFormatSorts("en")));
    picker->setCurrentIndex(3); // monthDay does not sort by date
    // Checked without waiting: the note follows the draft, and the change has not had to pass
    // through the model.
    EXPECT_TRUE(sortNoteShown(Strings::dateFormatDoesNotSort("en")));
}

TEST(SettingsViewHistory, NoneShowsTheWarningAtOnceAndEmptiesTheJournalOnceApplied) {
    // Uses the default environment, because the journal needs entries that can then disappear.
    SettingsRig rig;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->journal().entries.empty(); }, 20000));
    rig.open();
    EXPECT_FALSE(rig.shows("history-none-warning"));
    rig.find<QComboBox>("picker-history")->setCurrentIndex(0);
    // The warning comes straight from the draft, while the journal is emptied only later, when the
    // setting has been applied; hence the wait further down.
    EXPECT_TRUE(rig.shows("history-none-warning"));
    EXPECT_EQ(rig.find<QLabel>("history-none-warning")->text(), qs(Strings::historyOffWarning("en")));
    EXPECT_EQ(rig.find<QComboBox>("picker-history")->currentText(), qs(Strings::historyNone("en")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->journal().entries.empty(); }, 10000));
    EXPECT_EQ(rig.model->settings().historyLimit, HistoryLimit::none);
}

TEST(SettingsViewGeneral, TheLoginItemNoticeInEachLanguage) {
    struct Case {
        bool launchAtLogin;
        const char* status;
        std::optional<LoginItemNotice> notice;
    };
    // A notice appears when the wish and the system's status disagree: wanted but not enabled
    // gives willNotLaunch, not wanted but still enabled gives launchesAnyway. "requiresApproval"
    // fits neither wish, so it gives a notice both ways.
    const std::vector<Case> cases{
        {true, "notRegistered", LoginItemNotice::willNotLaunch},
        {true, "requiresApproval", LoginItemNotice::willNotLaunch},
        {false, "enabled", LoginItemNotice::launchesAnyway},
        {false, "requiresApproval", LoginItemNotice::launchesAnyway},
        {false, "notRegistered", std::nullopt},
        {true, "enabled", std::nullopt},
    };
    for (const std::string language : {"en", "de", "fr"}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(language + " " + test.status + (test.launchAtLogin ? " on" : " off"));
            AppModel::Environment environment{{"ORRINEL_NO_FOLDERS", "1"},
                                              {"ORRINEL_LANGUAGE", language},
                                              {"ORRINEL_LOGINITEM_STATUS", test.status},
                                              {"ORRINEL_LOGINITEM_REFUSES", "1"}};
            // The variable is left out for "off" and not set to another value.
            if (test.launchAtLogin) {
                environment["ORRINEL_LAUNCH_AT_LOGIN"] = "1";
            }
            SettingsRig rig(environment);
            // Cleared first, so that what shows is what the window worked out on appearing.
            rig.model->setLoginItemNotice(std::nullopt);
            rig.open();
            // Where no notice is expected this holds at once, because the notice has just been
            // cleared. The time given below is therefore what would reveal an unwanted one.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->loginItemNotice() == test.notice; }, 5000));
            rig.settle();
            EXPECT_EQ(rig.shows("launch-at-login-notice"), test.notice.has_value());
            if (test.notice) {
                // Only the two notices that exist can get here, so everything other than
                // willNotLaunch has to be the text for launchesAnyway.
                EXPECT_EQ(rig.find<QLabel>("launch-at-login-notice")->text(),
                          qs(*test.notice == LoginItemNotice::willNotLaunch
                                 ? Strings::loginItemNotAllowed(language)
                                 : Strings::loginItemStillOn(language)));
            }
        }
    }
}

TEST(SettingsViewGeneral, NoUpdateControlsOnLinux) {
    SettingsRig rig(noFolders());
    rig.open();
    // Null means that the controls were never created under these names, which is stronger than
    // being hidden.
    EXPECT_EQ(rig.find("toggle-updates"), nullptr);
    EXPECT_EQ(rig.find("check-for-updates"), nullptr);
}

// The download line as the downloader of the UI-test mode reports, one state at a time: a download under way,
// verifying, a failure, Try again finishing it, and the finished model once descriptions are off.
TEST(SettingsViewPrivacy, TheDownloadLineFollowsTheDownloader) {
    for (const std::string language : {"en", "fr"}) {
        // The list is a script played by hand. The first start reports the 0, each advance() moves
        // one entry on, and the start caused by Try again takes up "ready", the entry after the
        // failure.
        SettingsRig rig({{"ORRINEL_NO_FOLDERS", "1"},
                         {"ORRINEL_LANGUAGE", language},
                         {"ORRINEL_DOWNLOAD_STEPS", "0,0.29,0.426,0.999,verifying,failed:offline,ready"}});
        rig.open();
        const std::string downloading = Strings::downloadingModel(language);
        // What should be on screen in one state; the defaults stand for an empty section, so
        // expectShown({}) means no line and no button.
        struct Shown {
            std::string line; // empty: no download line
            bool retry = false;
            bool remove = false;
        };
        // Finds the line by how its text begins, because its object name depends on the state: it
        // is "describer-downloading" during the download, and must not be while verifying.
        const auto expectShown = [&](const Shown& expected) {
            bool lineShown = false;
            for (QLabel* label : rig.presenter->window()->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().startsWith(qs(downloading))) {
                    lineShown = true;
                    EXPECT_EQ(label->text(), qs(expected.line));
                    EXPECT_EQ(
                        label->objectName() == "describer-downloading",
                        std::holds_alternative<VLMModelState::Downloading>(rig.model->modelState().state));
                }
            }
            // An expected empty text means that no visible label may begin with the download
            // wording; the comparison inside the loop never runs in that case.
            EXPECT_EQ(lineShown, !expected.line.empty());
            EXPECT_EQ(rig.shows("describer-retry"), expected.retry);
            EXPECT_EQ(rig.shows("describer-remove"), expected.remove);
        };
        const auto reaches = [&](const VLMModelState& state) {
            return QTest::qWaitFor([&] { return rig.model->modelState() == state; }, 10000);
        };
        SCOPED_TRACE(language);
        expectShown({});

        // Switching descriptions on starts the download, which reports its first state.
        rig.find<QCheckBox>("toggle-photo-descriptions")->click();
        ASSERT_TRUE(reaches(VLMModelState::downloading(0)));
        expectShown({downloading + " — 0%"});
        const auto downloader = std::dynamic_pointer_cast<ScriptedModelDownloader>(rig.model->downloader());
        ASSERT_TRUE(downloader);
        // Opening the window must not have started the downloader, and the switch must have
        // started it once.
        EXPECT_EQ(downloader->startCount(), 1);

        struct Step {
            VLMModelState state;
            Shown shown;
        };
        // The percentage is cut and not rounded, so 0.426 gives 42% and 0.999 gives 99%; 100% is
        // kept for verifying. 0.29 is the awkward one: 0.29 × 100 comes out just below 29 in
        // floating point, so plain cutting would show 28%.
        const std::vector<Step> steps{
            {VLMModelState::downloading(0.29), {downloading + " — 29%"}},
            {VLMModelState::downloading(0.426), {downloading + " — 42%"}},
            {VLMModelState::downloading(0.999), {downloading + " — 99%"}},
            {VLMModelState::verifying(), {downloading + " — 100%"}},
            {VLMModelState::failed(VLMDownloadFailure::offline), {"", true}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.shown.line);
            // False would mean that the script had no further entry, and the wait on the next line
            // would only run into its time limit.
            ASSERT_TRUE(downloader->advance());
            ASSERT_TRUE(reaches(step.state));
            expectShown(step.shown);
        }
        EXPECT_EQ(rig.find<QPushButton>("describer-retry")->text(), qs(Strings::tryAgain(language)));
        bool messageShown = false;
        // The reason for the failure is looked up by its text in the window's language, beside the
        // retry button checked before.
        for (QLabel* label : rig.presenter->window()->findChildren<QLabel*>()) {
            messageShown |=
                label->isVisible() &&
                label->text() ==
                    qs(std::string(VLMDownloadFailure(VLMDownloadFailure::offline).message(language)));
        }
        EXPECT_TRUE(messageShown);

        // Try again starts the downloader once more; it completes, and a model in use offers nothing to do.
        rig.find<QPushButton>("describer-retry")->click();
        ASSERT_TRUE(reaches(VLMModelState::ready()));
        // The count goes from 1 to 2, so Try again makes exactly one new start.
        EXPECT_EQ(downloader->startCount(), 2);
        expectShown({});

        // Descriptions off: the complete model stays, and can be removed.
        rig.find<QCheckBox>("toggle-photo-descriptions")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->settings().describesPhotos; }, 10000));
        // The model state does not change when descriptions go off, so there is nothing to wait
        // for but time.
        rig.settle();
        EXPECT_EQ(rig.model->modelState(), VLMModelState::ready());
        expectShown({"", false, true});
        EXPECT_EQ(rig.find<QPushButton>("describer-remove")->text(), qs(Strings::removeDownload(language)));
        rig.find<QPushButton>("describer-remove")->click();
        ASSERT_TRUE(reaches(VLMModelState::idle()));
        expectShown({});
        // Removing is counted at the downloader, since the idle state alone would not show that a
        // deletion was asked for.
        EXPECT_EQ(downloader->deleteCount(), 1);
    }
}

TEST(SettingsViewPrivacy, TryAgainRestartsTheDownloadOnlyWhileDescriptionsAreOn) {
    for (const bool describes : {false, true}) {
        SCOPED_TRACE(describes ? "on" : "off");
        SettingsRig rig(noFolders());
        // In the "on" pass the first download is allowed to finish before the window opens, so
        // that it cannot overwrite the failure set below.
        if (describes) {
            Settings settings = rig.model->settings();
            settings.describesPhotos = true;
            rig.apply(settings);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return rig.model->modelState() == VLMModelState::ready(); }, 10000));
        }
        rig.open();
        // Put straight into the model without a real failure, which gives both passes the same
        // starting point. The button shows in both, even with descriptions off.
        rig.model->setModelState(VLMModelState::failed(VLMDownloadFailure::diskFull));
        ASSERT_TRUE(rig.shows("describer-retry"));
        rig.find<QPushButton>("describer-retry")->click();
        rig.settle();
        // The scripted downloader plays its whole download, which ends ready.
        EXPECT_EQ(rig.model->modelState(),
                  describes ? VLMModelState::ready() : VLMModelState::failed(VLMDownloadFailure::diskFull));
    }
}

TEST(SettingsViewPrivacy, SwitchingDescriptionsOffOffersRemoveDownloadAtOnce) {
    SettingsRig rig(noFolders());
    Settings settings = rig.model->settings();
    settings.describesPhotos = true;
    rig.apply(settings);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->modelState() == VLMModelState::ready(); }, 10000));
    rig.open();
    // The model is complete but in use, so there is nothing to offer yet.
    EXPECT_FALSE(rig.shows("describer-remove"));
    rig.find<QCheckBox>("toggle-photo-descriptions")->click();
    // Checked with no wait after the click: the button follows the draft, not the settings in
    // force.
    EXPECT_TRUE(rig.shows("describer-remove"));
    rig.find<QPushButton>("describer-remove")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->modelState() == VLMModelState::idle(); }, 10000));
    // Remove was pressed right after the switch, perhaps before that change was applied, so both
    // must have arrived: the model gone and descriptions off.
    EXPECT_FALSE(rig.model->settings().describesPhotos);
    EXPECT_FALSE(rig.shows("describer-remove"));
}

TEST(SettingsViewFooter, LinksOpenTheirPagesAndDoneClosesTheWindow) {
    SettingsRig rig(noFolders());
    rig.open();
    rig.find<QPushButton>("settings-privacy-link")->click();
    rig.find<QPushButton>("settings-terms-link")->click();
    // The order is part of the check, which would notice the two buttons having their pages
    // swapped.
    EXPECT_EQ(rig.opened,
              (std::vector<QUrl>{QUrl("https://example.org/privacy/"), QUrl("https://example.org/terms/")}));

    // Return in the text field finishes the typing and presses Done.
    auto* field = rig.find<QLineEdit>("field-instruction");
    field->setFocus();
    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(rig.presenter->window()->isVisible());
    // The window is already closed when the apply finishes, and the scheduler was never moved, so
    // Return itself must have sent the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().instruction == "x"; }, 10000));

    // The next opening seeds the draft again.
    rig.model->setPaused(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->settings().isPaused; }, 10000));
    // The pause was set while the window was closed. A draft left over from the first opening
    // would lack it.
    rig.open();
    EXPECT_EQ(rig.view->draft(), rig.model->settings());
}

// A link that no program on the desktop opens: the footer says so in the window's language, and a link that
// opens takes the line away.
TEST(SettingsViewFooter, ALinkNoProgramOpensIsSaidUnderTheLinks) {
    for (const std::string language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        SettingsRig rig({{"ORRINEL_NO_FOLDERS", "1"}, {"ORRINEL_LANGUAGE", language}});
        rig.opens = false;
        rig.open();
        EXPECT_FALSE(rig.shows("settings-link-not-opened"));
        for (const char* link : {"settings-privacy-link", "settings-terms-link"}) {
            SCOPED_TRACE(link);
            // Set in each pass because the one before ended with links that open.
            rig.opens = false;
            rig.find<QPushButton>(link)->click();
            ASSERT_TRUE(rig.shows("settings-link-not-opened"));
            EXPECT_EQ(rig.find<QLabel>("settings-link-not-opened")->text(),
                      qs(Strings::linkCouldNotBeOpened(language)));
            rig.opens = true;
            // The same link succeeds now, and that must remove the line which its own failure
            // brought up.
            rig.find<QPushButton>(link)->click();
            EXPECT_FALSE(rig.shows("settings-link-not-opened"));
        }
        // Two links with two clicks each; the rig's opener also records those it answers with
        // false.
        EXPECT_EQ(rig.opened.size(), 4u);
    }
}

TEST(SettingsViewFooter, WithoutASiteTheLinksOpenTheShippedStatementAndLicence) {
    const std::filesystem::path shared = MakerLinks::sharedDataFolder();
    SettingsRig rig(noFolders());
    // Replaced before open(), because the factory passes the rig's links to the view when it
    // builds it.
    rig.links = MakerLinks::resolve(std::nullopt, shared);
    rig.open();
    for (const char* link : {"settings-privacy-link", "settings-terms-link"}) {
        auto* button = rig.find<QPushButton>(link);
        ASSERT_TRUE(button) << link;
        EXPECT_TRUE(button->isVisible()) << link;
        // Whether the files exist is not checked here; the test compares the addresses handed to
        // the opener.
        button->click();
    }
    const auto file = [&](std::string_view name) {
        return QUrl::fromLocalFile(QString::fromStdString((shared / name).string()));
    };
    // Without a site, the terms button leads to the licence file and the privacy button to the
    // statement.
    EXPECT_EQ(rig.opened,
              (std::vector<QUrl>{file(MakerLinks::privacyFileName), file(MakerLinks::licenceFileName)}));
}

TEST(SettingsViewScreenshots, EachLanguage) {
    for (const std::string language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        // The login item refuses while launching at login is wanted, and the download script stops
        // at 42% until advanced, so these states hold still for the pictures.
        SettingsRig rig({{"ORRINEL_NO_FOLDERS", "1"},
                         {"ORRINEL_LANGUAGE", language},
                         {"ORRINEL_LAUNCH_AT_LOGIN", "1"},
                         {"ORRINEL_LOGINITEM_REFUSES", "1"},
                         {"ORRINEL_DOWNLOAD_STEPS", "0.426,failed:offline"}});
        rig.open();
        QWidget* window = rig.presenter->window();
        EXPECT_EQ(window->size(), QSize(480, 620));
        rig.settle();
        const auto folder = testing::screenshotFolder();
        // Waits before each grab, so that a picture is not taken halfway through an update.
        const auto shoot = [&](const std::string& name) {
            rig.settle();
            EXPECT_TRUE(window->grab().save(qs((folder / (name + "-" + language + ".png")).string())));
        };
        shoot("settings-top");
        rig.opens = false;
        rig.find<QPushButton>("settings-privacy-link")->click();
        shoot("settings-link-not-opened");
        rig.opens = true;
        // The successful opening takes the message away again, so it does not appear in the later
        // pictures.
        rig.find<QPushButton>("settings-privacy-link")->click();

        // Photo descriptions on: the download runs, and its line is scrolled into view.
        rig.find<QCheckBox>("toggle-photo-descriptions")->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.model->modelState() == VLMModelState::downloading(0.426); }, 10000));
        auto* line = rig.find<QLabel>("describer-downloading");
        ASSERT_TRUE(line && line->isVisible());
        EXPECT_TRUE(line->text().endsWith(QString::fromUtf8(" — 42%")));
        auto* scroll = window->findChild<QScrollArea*>("settings-form");
        scroll->ensureWidgetVisible(line);
        // Being visible does not mean being in view inside a scroll area, so the label's rectangle
        // is moved into the viewport's coordinates. Lying within the viewport's own rectangle then
        // means that the whole line can be read.
        const QRect lineInViewport(line->mapTo(scroll->viewport(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(lineInViewport));
        shoot("settings-download");

        const auto downloader = std::dynamic_pointer_cast<ScriptedModelDownloader>(rig.model->downloader());
        // Moves the script to its failure, so the last picture shows the failed download.
        ASSERT_TRUE(downloader && downloader->advance());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.model->modelState() == VLMModelState::failed(VLMDownloadFailure::offline); },
            10000));
        // The maximum is read after the failure has arrived, since the changed content can alter
        // the height of the form.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shoot("settings-bottom");
    }
}

} // namespace
} // namespace orrinel
