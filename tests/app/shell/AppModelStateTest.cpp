/*
 * Checks how the app model holds its state and announces changes, with no real clock, network or
 * model files involved. Tests write through the setters and read back both the held value and the
 * Qt signals, which SignalCounts gathers from one spy per signal. Timed notices run on a fake
 * scheduler that the tests move forward by hand. The last group hands the model a scripted
 * downloader or plain state values, then processes Qt events until the results have arrived. A spy
 * sees nothing from before it was made, so the point where a test creates it decides which writes
 * are counted.
 */
#include "adapters/vlm/ScriptedModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FakeScheduler.h"
#include "core/model/FixedClock.h"
#include "core/model/RecordingSink.h"
#include "core/model/TelemetryReporter.h"
#include "tests/app/shell/support/QtApplication.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

using Announce = void (AppModel::*)();

// Every change signal of the model, so that a test can tell that only the expected one fired.
const std::vector<std::pair<std::string, Announce>>& allSignals() {
    // The strings are the keys of the maps that SignalCounts::take() returns, so the names in the
    // tests' expectations must match them exactly. A signal that is not listed here could fire
    // unexpectedly without failing a test that uses SignalCounts.
    static const std::vector<std::pair<std::string, Announce>> signalList = {
        {"settings", &AppModel::settingsChanged},
        {"folders", &AppModel::foldersChanged},
        {"journal", &AppModel::journalChanged},
        {"availability", &AppModel::availabilityChanged},
        {"modelState", &AppModel::modelStateChanged},
        {"loginItemNotice", &AppModel::loginItemNoticeChanged},
        {"foldersWithoutAccess", &AppModel::foldersWithoutAccessChanged},
        {"notice", &AppModel::noticeChanged},
        {"noticeScope", &AppModel::noticeScopeChanged},
        {"rowNotices", &AppModel::rowNoticesChanged},
        {"renamedThisLaunch", &AppModel::renamedThisLaunchChanged},
        {"workByFolder", &AppModel::workByFolderChanged},
        {"hasWork", &AppModel::hasWorkChanged},
        {"pendingFolder", &AppModel::pendingFolderChanged},
        {"isWorking", &AppModel::isWorkingChanged},
        {"readiness", &AppModel::readinessChanged},
        {"currentPumpInterval", &AppModel::currentPumpIntervalChanged},
        {"downloader", &AppModel::downloaderChanged},
    };
    return signalList;
}

// Counts every signal of one model.
class SignalCounts {
public:
    // Counting begins here: changes made to the model before this point are not seen, which lets a
    // test prepare its state first.
    explicit SignalCounts(AppModel& model) {
        for (const auto& [name, announce] : allSignals()) {
            // QSignalSpy is a QObject and cannot be copied or moved, hence the pointer in the map.
            m_spies.emplace(name, std::make_unique<QSignalSpy>(&model, announce));
        }
    }
    // The signals that fired since the last call, with how often.
    std::map<std::string, int> take() {
        std::map<std::string, int> fired;
        for (auto& [name, spy] : m_spies) {
            // Signals with no count are left out, so an empty map means that nothing fired, and
            // comparing with a one-element map also proves that the others stayed silent.
            if (spy->count() > 0) {
                fired[name] = static_cast<int>(spy->count());
            }
            // Resets the spy so that the next call reports new signals only. Without it, a test
            // that calls take() after each write would see the earlier ones again.
            spy->clear();
        }
        return fired;
    }

private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> m_spies;
};

// The id is new on each call, so a test that needs the same folder twice has to keep the returned
// value rather than build it again by name.
WatchedFolder folderNamed(std::string name) {
    WatchedFolder folder;
    folder.id = Uuid::random();
    folder.name = name;
    folder.displayPath = "/home/user/" + name;
    return folder;
}

// Entry id and folder id are both random, while the file identity is the same for each entry made
// here. Two entries therefore differ by their ids and names, not by their identity.
JournalEntry entryFor(std::string name) {
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.folderID = Uuid::random();
    entry.originalName = name;
    entry.newName = "renamed " + name;
    entry.identity = FileIdentity{"1", "volume"};
    return entry;
}

TEST(AppModelState, StartsInTheInitialStateOfBothCompositions) {
    // Empty inputs: no scheduler, downloader factory or telemetry is supplied, and the model must
    // still be constructible and readable.
    AppModel model({});
    // The values expected from here on are also what the equal writes of the next test write. If a
    // default changes, the matching writeEqual there has to change with it.
    EXPECT_EQ(model.settings(), Settings{});
    EXPECT_TRUE(model.folders().empty());
    EXPECT_EQ(model.journal(), RenameJournal(HistoryLimit::hundred, {}));
    EXPECT_EQ(model.availability(), ModelAvailability::available);
    EXPECT_EQ(model.modelState(), VLMModelState::idle());
    EXPECT_FALSE(model.loginItemNotice());
    EXPECT_EQ(model.noticeScope(), AppModel::NoticeScope::folders);
    EXPECT_EQ(model.readiness(), QueueReadiness::run());
    EXPECT_EQ(model.currentPumpInterval(), 3.0);
    EXPECT_EQ(model.renamedThisLaunch(), 0);
    EXPECT_FALSE(model.hasWork() || model.isWorking() || model.pendingFolder() || model.notice());
    EXPECT_FALSE(model.downloader());
    EXPECT_EQ(model.updater(), nullptr);
}

TEST(AppModelState, AChangedWriteSignalsOnceAndAnEqualWriteNever) {
    struct Case {
        // Doubles as the trace label and as the key expected from take(), so it has to be one of
        // the names in allSignals().
        std::string property;
        std::function<void(AppModel&)> writeEqual;   // the value the model already holds
        std::function<void(AppModel&)> writeChanged; // a different one
    };
    // These values are made once and captured by the lambdas. Were the id or the entry created
    // inside writeChanged, its second call would write a different value and the last check of the
    // loop would fail.
    const Uuid folderID = Uuid::random();
    const WatchedFolder downloads = folderNamed("Downloads");
    const JournalEntry entry = entryFor("a.pdf");
    const AppModel::PendingFolder pending{Uuid::random(), "/home/user/Scans", "{title}",
                                          "{amount}",     "{date}",           false};
    // rowNotices, renamedThisLaunch and downloader have no row because they do not follow this
    // rule: the first two announce even when the value stays the same, and the downloader is made
    // by the model itself. Later tests cover them.
    const std::vector<Case> cases = {
        {"settings", [](AppModel& m) { m.setSettings(Settings{}); },
         [](AppModel& m) { m.setSettings(Settings::withLanguage("de")); }},
        {"folders", [](AppModel& m) { m.setFolders({}); },
         [downloads](AppModel& m) { m.setFolders({downloads}); }},
        {"journal", [](AppModel& m) { m.setJournal(RenameJournal(HistoryLimit::hundred, {})); },
         [entry](AppModel& m) { m.setJournal(RenameJournal(HistoryLimit::hundred, {entry})); }},
        {"availability", [](AppModel& m) { m.setAvailability(ModelAvailability::available); },
         [](AppModel& m) { m.setAvailability(ModelAvailability::notReady); }},
        {"modelState", [](AppModel& m) { m.setModelState(VLMModelState::idle()); },
         [](AppModel& m) { m.setModelState(VLMModelState::downloading(0.25)); }},
        {"loginItemNotice", [](AppModel& m) { m.setLoginItemNotice(std::nullopt); },
         [](AppModel& m) { m.setLoginItemNotice(LoginItemNotice::willNotLaunch); }},
        {"foldersWithoutAccess", [](AppModel& m) { m.setFoldersWithoutAccess({}); },
         [folderID](AppModel& m) { m.setFoldersWithoutAccess({folderID}); }},
        {"notice", [](AppModel& m) { m.setNotice(std::nullopt); },
         [](AppModel& m) { m.setNotice("That name is yours."); }},
        {"noticeScope", [](AppModel& m) { m.setNoticeScope(AppModel::NoticeScope::folders); },
         [](AppModel& m) { m.setNoticeScope(AppModel::NoticeScope::history); }},
        {"workByFolder", [](AppModel& m) { m.setWorkByFolder({}); },
         [folderID](AppModel& m) {
             m.setWorkByFolder({{folderID, 2}});
         }},
        {"hasWork", [](AppModel& m) { m.setHasWork(false); }, [](AppModel& m) { m.setHasWork(true); }},
        {"pendingFolder", [](AppModel& m) { m.setPendingFolder(std::nullopt); },
         [pending](AppModel& m) { m.setPendingFolder(pending); }},
        {"isWorking", [](AppModel& m) { m.setIsWorking(false); }, [](AppModel& m) { m.setIsWorking(true); }},
        {"readiness", [](AppModel& m) { m.setReadiness(QueueReadiness::run()); },
         [](AppModel& m) { m.setReadiness(QueueReadiness::waitingForCooling(ThermalState::serious)); }},
        {"currentPumpInterval", [](AppModel& m) { m.setCurrentPumpInterval(3.0); },
         [](AppModel& m) { m.setCurrentPumpInterval(30.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // A new model for each row, so that the writeEqual value is still the held one and no
        // earlier row has an effect.
        AppModel model({});
        SignalCounts counts(model);
        c.writeEqual(model);
        EXPECT_EQ(counts.take(), (std::map<std::string, int>{}));
        c.writeChanged(model);
        // Compares the whole map: the property's own signal once, and no other signal along with
        // it. For the settings row that is {"settings", 1}.
        EXPECT_EQ(counts.take(), (std::map<std::string, int>{{c.property, 1}}));
        // The changed value is now the held one: writing it again is an equal write.
        c.writeChanged(model);
        EXPECT_EQ(counts.take(), (std::map<std::string, int>{}));
    }
}

TEST(AppModelState, ChangingAnyOneFieldOfTheSettingsSignalsOnce) {
    // Each value must differ from the field's default, or the write would be an equal one and no
    // signal would come. The rows guard the comparison of Settings: a field left out of it would
    // make a real change look equal. A new field needs its own row to be covered.
    const std::vector<std::pair<std::string, std::function<void(Settings&)>>> fields = {
        {"templateText", [](Settings& s) { s.templateText = "{title}"; }},
        {"receiptTemplate", [](Settings& s) { s.receiptTemplate = "{amount}"; }},
        {"photoTemplate", [](Settings& s) { s.photoTemplate = "{date}"; }},
        {"instruction", [](Settings& s) { s.instruction = "short"; }},
        {"dateStyle", [](Settings& s) { s.dateStyle = DateStyle::dotted; }},
        {"confidenceFloor", [](Settings& s) { s.confidenceFloor = ConfidenceFloor::eager; }},
        {"historyLimit", [](Settings& s) { s.historyLimit = HistoryLimit::fiveHundred; }},
        {"showsMenuBarIcon", [](Settings& s) { s.showsMenuBarIcon = false; }},
        {"isPaused", [](Settings& s) { s.isPaused = true; }},
        {"launchAtLogin", [](Settings& s) { s.launchAtLogin = true; }},
        {"automaticUpdates", [](Settings& s) { s.automaticUpdates = false; }},
        {"telemetryEnabled", [](Settings& s) { s.telemetryEnabled = false; }},
        {"renamesOnBatteryToo", [](Settings& s) { s.renamesOnBatteryToo = false; }},
        {"describesPhotos", [](Settings& s) { s.describesPhotos = true; }},
        {"language", [](Settings& s) { s.language = "fr"; }},
        {"hasSeenFirstRunNotice", [](Settings& s) { s.hasSeenFirstRunNotice = true; }},
    };
    for (const auto& [field, change] : fields) {
        SCOPED_TRACE(field);
        AppModel model({});
        SignalCounts counts(model);
        // Starts from the held settings, so the one field that the row changes is the only
        // difference.
        Settings settings = model.settings();
        change(settings);
        model.setSettings(settings);
        // This is the check that catches a field missing from the comparison. The equality below
        // would not, since it uses that same comparison.
        EXPECT_EQ(counts.take(), (std::map<std::string, int>{{"settings", 1}}));
        EXPECT_EQ(model.settings(), settings);
    }
}

TEST(AppModelState, AJournalWithTheSameEntriesButAnotherLimitIsAChange) {
    AppModel model({});
    // The same vector goes into both journals, so the entry ids match and the limit alone differs.
    const std::vector<JournalEntry> entries = {entryFor("a.pdf"), entryFor("b.pdf")};
    model.setJournal(RenameJournal(HistoryLimit::hundred, entries));
    // Made after the first setJournal, whose signal would otherwise be counted as well.
    SignalCounts counts(model);
    model.setJournal(RenameJournal(HistoryLimit::twoHundred, entries));
    EXPECT_EQ(counts.take(), (std::map<std::string, int>{{"journal", 1}}));
    EXPECT_EQ(model.journal().limit, HistoryLimit::twoHundred);
}

// Unlike the plain setters, the methods called here do not compare before they announce, so a call
// that changes nothing is counted too.
TEST(AppModelState, ChangesMadeInPlaceAlwaysSignal) {
    AppModel model({});
    SignalCounts counts(model);

    // Adding 0 leaves the count at 0 and still signals. With the 2 that follows there are two
    // signals and a total of 2.
    model.addRenamedThisLaunch(0);
    model.addRenamedThisLaunch(2);
    EXPECT_EQ(counts.take(), (std::map<std::string, int>{{"renamedThisLaunch", 2}}));
    EXPECT_EQ(model.renamedThisLaunch(), 2);

    const Uuid lost = Uuid::random();
    // Three calls give three signals although only the second alters the set: merging nothing and
    // removing an unknown id leave it as it is.
    model.mergeFoldersWithoutAccess({});
    model.mergeFoldersWithoutAccess({lost});
    model.removeFromFoldersWithoutAccess(Uuid::random());
    EXPECT_EQ(counts.take(), (std::map<std::string, int>{{"foldersWithoutAccess", 3}}));
    EXPECT_EQ(model.foldersWithoutAccess(), std::set<Uuid>{lost});

    // The first function touches nothing, yet both calls announce. A caller that wants silence on
    // an equal value has to use setSettings.
    model.changeSettings([](Settings&) {});
    model.changeSettings([](Settings& s) { s.isPaused = true; });
    EXPECT_EQ(counts.take(), (std::map<std::string, int>{{"settings", 2}}));
    EXPECT_TRUE(model.settings().isPaused);
}

TEST(AppModelState, QueuedCountIsTheSumOfTheWorkPerFolder) {
    AppModel model({});
    EXPECT_EQ(model.queuedCount(), 0);
    // Two folders with 2 and 3 files give 5. The empty map below must bring the sum back to 0, so
    // no old total may linger.
    model.setWorkByFolder({{Uuid::random(), 2}, {Uuid::random(), 3}});
    EXPECT_EQ(model.queuedCount(), 5);
    model.setWorkByFolder({});
    EXPECT_EQ(model.queuedCount(), 0);
}

// Gives each test its own fake scheduler and entry id. Time passes only when a test calls
// advance(), so the eight seconds can be checked to the millisecond without waiting.
class RowNotices : public ::testing::Test {
protected:
    // The model gets the same scheduler that the fixture holds, so advancing the fixture's one
    // runs the model's clears. All other inputs stay empty.
    AppModel::Inputs inputs() {
        AppModel::Inputs inputs;
        inputs.scheduler = scheduler;
        return inputs;
    }
    // Turns a missing entry into nullopt. The iterator and the end come from two separate calls,
    // so rowNotices() has to return a reference to the held map and not a copy.
    std::optional<std::string> noticeOf(const AppModel& model, const Uuid& id) {
        const auto found = model.rowNotices().find(id);
        return found == model.rowNotices().end() ? std::nullopt : std::optional(found->second);
    }

    // Outlives the models, which are local to the test bodies, so a clear can still be pending
    // after its model is gone.
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    const Uuid entry = Uuid::random();
};

TEST_F(RowNotices, ANoticeClearsItselfEightSecondsAfterItWasSet) {
    AppModel model(inputs());
    QSignalSpy announced(&model, &AppModel::rowNoticesChanged);
    model.setRowNotice("The original name was taken.", entry);
    EXPECT_EQ(noticeOf(model, entry), "The original name was taken.");
    // One millisecond short of the limit the notice must still be there; the next step reaches
    // exactly 8000 ms, and the clear is due at that moment, not after it.
    scheduler->advance(7999ms);
    EXPECT_TRUE(noticeOf(model, entry));
    scheduler->advance(1ms);
    EXPECT_FALSE(noticeOf(model, entry));
    // One signal for setting the notice and one for the clear.
    EXPECT_EQ(announced.count(), 2);
}

TEST_F(RowNotices, ASecondNoticeKeepsItsFullEightSecondsAndTheFirstClearNeverFires) {
    AppModel model(inputs());
    QSignalSpy announced(&model, &AppModel::rowNoticesChanged);
    model.setRowNotice("first", entry);
    scheduler->advance(5s);
    model.setRowNotice("second", entry);
    // If the clear of the first notice still ran here, it would remove "second" after only three
    // of its eight seconds.
    scheduler->advance(3s); // 8 s after the first
    EXPECT_EQ(noticeOf(model, entry), "second");
    scheduler->advance(4999ms);
    EXPECT_EQ(noticeOf(model, entry), "second");
    scheduler->advance(1ms); // 8 s after the second
    EXPECT_FALSE(noticeOf(model, entry));
    EXPECT_EQ(announced.count(), 3); // two sets and one clear
}

// Row notices are not subject to the equal-write rule of the plain setters: repeating a text
// counts as a new notice.
TEST_F(RowNotices, TheSameTextAgainStillSignalsAndRestartsTheClock) {
    AppModel model(inputs());
    QSignalSpy announced(&model, &AppModel::rowNoticesChanged);
    model.setRowNotice("taken", entry);
    scheduler->advance(6s);
    model.setRowNotice("taken", entry);
    EXPECT_EQ(announced.count(), 2);
    // Now 13 s after the first set but 7 s after the second, so the notice stays. One more second
    // completes the eight of the second.
    scheduler->advance(7s);
    EXPECT_TRUE(noticeOf(model, entry));
    scheduler->advance(1s);
    EXPECT_FALSE(noticeOf(model, entry));
}

TEST_F(RowNotices, ClearingByHandRemovesItAtOnceAndNothingHappensAtEightSeconds) {
    AppModel model(inputs());
    model.setRowNotice("refused", entry);
    scheduler->advance(3s);
    // Made after the notice was set, so the first signal it counts is the one from clearing by
    // hand.
    QSignalSpy announced(&model, &AppModel::rowNoticesChanged);
    model.setRowNotice(std::nullopt, entry);
    EXPECT_FALSE(noticeOf(model, entry));
    EXPECT_EQ(announced.count(), 1);
    // 23 s after the set, well past the moment the clear was due. The count staying at 1 shows
    // that no second announcement came from it.
    scheduler->advance(20s);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    // Clearing an entry that has no notice still announces.
    model.setRowNotice(std::nullopt, Uuid::random());
    EXPECT_EQ(announced.count(), 2);
}

TEST_F(RowNotices, NoticesOfTwoEntriesClearIndependently) {
    AppModel model(inputs());
    const Uuid other = Uuid::random();
    model.setRowNotice("one", entry);
    // The second notice starts at 4 s. At 8 s only the first is due, and at 12 s the second, so
    // each entry needs a clear of its own.
    scheduler->advance(4s);
    model.setRowNotice("two", other);
    scheduler->advance(4s);
    EXPECT_FALSE(noticeOf(model, entry));
    EXPECT_EQ(noticeOf(model, other), "two");
    scheduler->advance(4s);
    EXPECT_TRUE(model.rowNotices().empty());
}

TEST_F(RowNotices, AClearDueAfterTheModelIsGoneDoesNothing) {
    // Held by pointer so that the test can destroy the model while the scheduler lives on.
    auto model = std::make_unique<AppModel>(inputs());
    model->setRowNotice("gone soon", entry);
    model.reset();
    // Destroying the model does not withdraw its clear. The callback stays with the scheduler and
    // has to find out for itself that the model is gone.
    EXPECT_EQ(scheduler->pendingCount(), 1u);
    scheduler->advance(8s); // must not touch the destroyed model
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST(AppModelDownloader, IsMadeOnceThroughTheCompositionsFactoryAndAnnouncedThen) {
    int made = 0;
    AppModel::Inputs inputs;
    // The model passes in the callback through which the downloader reports its states. The
    // counter is captured by reference, so it is declared before the model and outlives it.
    inputs.makeDownloader = [&made](ModelDownloadService::StateCallback callback) {
        ++made;
        return std::make_shared<ScriptedModelDownloader>(std::move(callback));
    };
    AppModel model(std::move(inputs));
    QSignalSpy announced(&model, &AppModel::downloaderChanged);
    const auto first = model.ensureDownloader();
    const auto second = model.ensureDownloader();
    // Without this check two null results would compare equal and the next line would pass.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(announced.count(), 1);
}

// Covers both ways to have no downloader: a factory that returns null, and no factory at all.
// Neither may crash, and the failed attempt must not be announced.
TEST(AppModelDownloader, WithoutAModelFolderThereIsNone) {
    AppModel::Inputs inputs;
    inputs.makeDownloader = [](ModelDownloadService::StateCallback) { return nullptr; };
    AppModel model(std::move(inputs));
    QSignalSpy announced(&model, &AppModel::downloaderChanged);
    EXPECT_FALSE(model.ensureDownloader());
    // A separate model with empty inputs; the spy watches the first model only.
    EXPECT_FALSE(AppModel({}).ensureDownloader());
    EXPECT_EQ(announced.count(), 0);
}

TEST(AppModelDownloader, ReportsFromTheDownloadersThreadArriveOnTheGuiThreadInOrder) {
    AppModel::Inputs inputs;
    inputs.makeDownloader = [](ModelDownloadService::StateCallback callback) {
        return std::make_shared<ScriptedModelDownloader>(std::move(callback));
    };
    AppModel model(std::move(inputs));
    std::vector<VLMModelState> published;
    // Records the state held at the moment of each signal, so a state that is skipped, repeated or
    // overtaken by a later one shows up as a wrong sequence. The vector has no lock and relies on
    // the signals arriving on the test's thread.
    QObject::connect(&model, &AppModel::modelStateChanged, &model,
                     [&] { published.push_back(model.modelState()); });
    auto downloader = model.ensureDownloader();
    // Runs start() away from the GUI thread and joins before any events are processed. The lambda
    // holds its own reference to the downloader while it runs.
    std::thread([downloader] { downloader->start(); }).join();
    // The scripted download has four states, so this number must follow the script if its length
    // changes. The assertion keeps the comparison below from running on a partial list.
    ASSERT_TRUE(testing::processEventsUntil([&] { return published.size() == 4; }));
    EXPECT_EQ(published, ScriptedModelDownloader::completingDownload());
}

TEST(AppModelDownloader, EachFinishedOrFailedDownloadIsReportedOncePerTransition) {
    struct Case {
        std::string name;
        std::vector<VLMModelState> states;
        std::vector<std::string> signalNames;
    };
    const std::string prefix = "org.orrinelproject.";
    // The rows set which transitions count. Reaching ready is reported after downloading or
    // verifying, but not from idle, where nothing was downloaded. A failure is reported when the
    // state changes to it: the same one twice gives one report, two different ones give two.
    const std::vector<Case> cases = {
        {"completed after downloading",
         {VLMModelState::downloading(0.5), VLMModelState::ready()},
         {prefix + "describer.download"}},
        {"completed after verifying",
         {VLMModelState::verifying(), VLMModelState::ready()},
         {prefix + "describer.download"}},
        {"ready after idle (model already there)", {VLMModelState::ready()}, {}},
        {"the same failure twice",
         {VLMModelState::failed(VLMDownloadFailure::offline),
          VLMModelState::failed(VLMDownloadFailure::offline)},
         {prefix + "describer.download"}},
        {"two different failures",
         {VLMModelState::failed(VLMDownloadFailure::offline),
          VLMModelState::failed(VLMDownloadFailure::diskFull)},
         {prefix + "describer.download", prefix + "describer.download"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<RecordingSink>();
        AppModel::Inputs inputs;
        inputs.telemetry = std::make_shared<TelemetryReporter>(
            sink, std::make_shared<FixedClock>(FixedClock::fromIso8601("2026-07-14T08:00:00Z")), true);
        AppModel model(std::move(inputs));
        // The states are written straight into the model, so no downloader is needed and each row
        // controls the exact sequence.
        for (const VLMModelState& state : c.states) {
            model.setModelState(state);
        }
        // Waits until the model's serial lane has nothing left to do before reading the sink.
        // Otherwise an empty list could mean that a report is still on its way.
        ASSERT_TRUE(testing::processEventsUntil([&] { return model.serialLane().isIdle(); }));
        // Compares names and their number only. Success and failure share one name, so this does
        // not tell the two apart.
        EXPECT_EQ(sink->names(), c.signalNames);
        EXPECT_EQ(model.modelState(), c.states.back());
    }
}

} // namespace
} // namespace orrinel
