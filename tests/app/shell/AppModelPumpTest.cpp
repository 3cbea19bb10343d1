#include "support/QtApplication.h"
#include "support/ShellRig.h"
#include "tests/support/RecordingLogSink.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace orrinel {
namespace {

using namespace orrinel::testing;
using std::chrono::seconds;

// The first file's entry is written while the second file is still being read: a quit or a crash in a long
// drain loses no entry of a file already renamed.
TEST(Pump, EachRenamedFileIsOnStorageBeforeTheNextOneIsDone) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.extractor->hold("b.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("b.pdf"));
    EXPECT_TRUE(rig.wait([&] { return rig.storedEntries() == 1; }));
    // The views take in a.pdf as the GUI thread gets to it, not before the drain goes on to b.pdf.
    EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
    EXPECT_EQ(rig.model->renamedThisLaunch(), 1);
    EXPECT_TRUE(rig.model->isWorking());
    rig.extractor->release("b.pdf");
    EXPECT_TRUE(rig.wait([&] { return rig.storedEntries() == 2 && !rig.model->isWorking(); }));
    EXPECT_EQ(rig.model->renamedThisLaunch(), 2);
    // The signals go out on the serial lane, behind the drain.
    EXPECT_TRUE(rig.wait([&] {
        return rig.count(Signal::renamed(FileKind::pdf, NamingBasis::model, ConfidenceBucket::high)) == 2;
    }));
}

// A save that takes long (the record of renamed files grows with every rename) does not hold up the next
// file, and the saves asked for meanwhile become one more write of the newest history.
TEST(Pump, TheDrainGoesOnWhileASaveIsWritten) {
    ShellRig rig;
    rig.addFolder("/in");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        rig.seed("/in", name);
    }
    rig.extractor->hold("a.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    rig.journalFiles->holdWrites();
    // b.pdf waits until the first file's save has read the history, which then holds a.pdf alone.
    rig.extractor->hold("b.pdf");
    rig.extractor->release("a.pdf");
    ASSERT_TRUE(rig.journalFiles->waitForHeldWrite()) << "the first file's save is under way";
    rig.extractor->release("b.pdf");

    ASSERT_TRUE(rig.wait([&] {
        return rig.engine->journal().count() == 3 && rig.model->renamedThisLaunch() == 3 &&
               !rig.model->isWorking();
    })) << "every file is renamed while the first save is still held";
    EXPECT_EQ(rig.model->journal().count(), 3u);
    EXPECT_EQ(rig.model->renamedThisLaunch(), 3);
    EXPECT_TRUE(rig.model->isPumping()) << "the drain's end waits for its save";
    EXPECT_EQ(rig.journalFiles->writes(std::string(JournalStore::renamedFileName)), 0);

    rig.journalFiles->releaseWrites();
    ASSERT_TRUE(rig.wait([&] { return !rig.model->isPumping() && rig.model->journalSaver().isIdle(); }));
    EXPECT_EQ(rig.storedEntries(), 3u);
    EXPECT_EQ(rig.journalFiles->writes(std::string(JournalStore::renamedFileName)), 2)
        << "the held write, then one write for every ask made meanwhile";
}

// The drain goes from file to file without the GUI thread: a GUI thread busy elsewhere (redrawing the views)
// holds up no file until the drain is far ahead of it, and then takes in every file once it gets to them.
TEST(Pump, TheDrainGoesOnWhileTheGuiThreadIsBusy) {
    ShellRig rig;
    rig.addFolder("/in");
    constexpr std::size_t files = 60;
    for (std::size_t i = 0; i < files; ++i) {
        rig.seed("/in", "scan " + std::to_string(i) + ".pdf");
    }
    rig.extractor->hold("scan 0.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("scan 0.pdf"));
    rig.extractor->release("scan 0.pdf");

    ASSERT_TRUE(testing::waitOffTheGuiThread([&] { return rig.engine->journal().count() >= 10; }))
        << "files are renamed while the GUI thread takes in none of them";
    EXPECT_EQ(rig.model->renamedThisLaunch(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(rig.engine->journal().count(), files) << "a drain far enough ahead waits for the views";

    ASSERT_TRUE(rig.wait([&] {
        return rig.model->renamedThisLaunch() == static_cast<int64_t>(files) && !rig.model->isPumping();
    }));
    EXPECT_EQ(rig.model->journal().count(), files);
    EXPECT_EQ(rig.storedEntries(), files);
    EXPECT_EQ(rig.model->queuedCount(), 0);
}

// A pump while a drain runs starts no second drain, but still publishes what the engine and the machine say
// now: the count of waiting files, whether work waits, and the readiness.
TEST(Pump, ASecondPumpDuringADrainOnlyPublishes) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    rig.storeSettings([](Settings& settings) { settings.renamesOnBatteryToo = false; });
    auto power = std::make_shared<SwitchablePowerProbe>();
    rig.powerProbe = power;
    rig.seed("/in", "a.pdf");
    rig.extractor->hold("a.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    rig.settle();
    AppModel& model = *rig.model;
    ASSERT_EQ(model.workByFolder(), (std::map<Uuid, int64_t>{})) << "a.pdf came in as backlog";
    ASSERT_EQ(model.readiness(), QueueReadiness::run());

    // c.pdf arrives and settles in the engine while a.pdf is held; the machine goes on battery; and the
    // published hasWork is stale, as a publish made between two engine changes leaves it.
    const auto c = rig.seed("/in", "c.pdf");
    bool queued = false;
    model.serialLane().post(
        &model,
        [engine = rig.engine,
         event = FileEvent{in.id, c, FileEventKind::appeared, rig.clock->now(), WorkOrigin::arrival}] {
            engine->handle(event);
            engine->recheckSettling();
        },
        [&] { queued = true; });
    ASSERT_TRUE(rig.wait([&] { return queued; }));
    ASSERT_EQ(rig.engine->workByFolder(), (std::map<Uuid, int64_t>{{in.id, 1}}));
    power->onBattery = true;
    model.setHasWork(false);

    bool returned = false;
    model.pump([&] { returned = true; });
    ASSERT_TRUE(rig.wait([&] { return returned; })) << "returns while the first drain still waits";
    EXPECT_EQ(model.workByFolder(), (std::map<Uuid, int64_t>{{in.id, 1}}));
    EXPECT_EQ(model.queuedCount(), 1);
    EXPECT_TRUE(model.hasWork());
    EXPECT_EQ(model.readiness(), QueueReadiness::waitingForMains());
    EXPECT_EQ(rig.extractor->extracted(), std::vector<std::string>{"a.pdf"});
    EXPECT_TRUE(model.isPumping());

    rig.extractor->release("a.pdf");
    EXPECT_TRUE(rig.wait([&] { return !model.isPumping(); }));
    // On battery the first drain's next turn leaves c.pdf waiting: no drain ever took it.
    EXPECT_EQ(rig.extractor->extracted(), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(model.queuedCount(), 1);
}

TEST(Pump, APausePressedDuringADrainIsSeenByItsNextFile) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.extractor->hold("a.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    rig.model->setPaused(true);
    rig.extractor->release("a.pdf");
    ASSERT_TRUE(rig.wait([&] { return !rig.model->isPumping(); }));
    rig.settle();
    EXPECT_EQ(rig.extractor->extracted(), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(rig.model->readiness(), QueueReadiness::paused());
    EXPECT_EQ(rig.engine->queuedCount(), 1);
}

TEST(Pump, ADrainThatOnlyLeftFilesAloneSavesNothing) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.fileSystem->addFile("notes.bin", "/in", 10, Date{700000000}, "x");
    rig.fileSystem->setFailNextRename(FileSystemError::permissionDenied("a.pdf"));
    rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.count(Signal::skipped(SkipReason::permissionLost)) == 1; }));
    rig.settle();
    EXPECT_EQ(rig.storedEntries(), 0u);
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));
    EXPECT_TRUE(rig.model->foldersWithoutAccess().empty()) << "one file refused is not a lost folder";
    EXPECT_EQ(rig.model->renamedThisLaunch(), 0);
}

// A folder swapped for another while a file was read is lost for the drain: the folder shows as lost, the
// file keeps its name and nothing is written to the history.
TEST(Pump, ADrainThatLosesItsFolderMarksItAndRenamesNothing) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    rig.fileSystem->setFailNextRename(FileSystemError::folderChanged("/in"));
    rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.model->foldersWithoutAccess() == std::set<Uuid>{in.id}; }));
    rig.settle();
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));
    EXPECT_EQ(rig.model->journal().count(), 0u);
    EXPECT_EQ(rig.storedEntries(), 0u);
    EXPECT_EQ(rig.model->renamedThisLaunch(), 0);
}

// The folder swapped for a link while a file is read: that file and every one still queued come back as the
// lost folder, none of those behind it is read, and the log says so once.
TEST(Pump, AFolderSwappedForALinkIsLostOnceAndNothingBehindItIsRead) {
    ScopedLogRecording log;
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        rig.seed("/in", name);
        rig.seed("/other", name);
    }
    rig.extractor->hold("a.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    rig.fileSystem->replaceFolderWithLink("/in", "/other");
    rig.extractor->release("a.pdf");
    ASSERT_TRUE(rig.wait([&] { return rig.model->foldersWithoutAccess() == std::set<Uuid>{in.id}; }));
    ASSERT_TRUE(rig.wait([&] { return !rig.model->isPumping(); }));
    rig.settle();
    EXPECT_EQ(rig.extractor->extracted(), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(rig.engine->queuedCount(), 0);
    EXPECT_EQ(rig.model->journal().count(), 0u);
    EXPECT_EQ(rig.fileSystem->contentsOfDirectory("/other").value().size(), 3u);
    const auto lines = log.lines();
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [&](const auto& line) {
                                        return line.message.find("folder " + in.id.string() + " lost") !=
                                               std::string::npos;
                                    }),
              1)
        << "said once";
}

TEST(Pump, ConditionsGiveTheReadinessAndTheInterval) {
    struct Case {
        const char* name;
        WorkConditions fixed;
        bool paused;
        bool onBatteryToo;
        QueueReadiness readiness;
    };
    const std::vector<Case> cases = {
        {"mains", {}, false, true, QueueReadiness::run()},
        {"paused", {}, true, true, QueueReadiness::paused()},
        {"battery, allowed",
         {PowerState::battery, ThermalState::nominal},
         false,
         true,
         QueueReadiness::run()},
        {"battery, not allowed",
         {PowerState::battery, ThermalState::nominal},
         false,
         false,
         QueueReadiness::waitingForMains()},
        {"serious",
         {PowerState::mains, ThermalState::serious},
         false,
         true,
         QueueReadiness::waitingForCooling(ThermalState::serious)},
        {"critical",
         {PowerState::battery, ThermalState::critical},
         false,
         false,
         QueueReadiness::waitingForCooling(ThermalState::critical)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig;
        rig.addFolder("/in");
        rig.seed("/in", "a.pdf");
        rig.fixedConditions = c.fixed;
        rig.storeSettings([&](Settings& settings) {
            settings.isPaused = c.paused;
            settings.renamesOnBatteryToo = c.onBatteryToo;
        });
        ASSERT_TRUE(rig.startAndWait());
        rig.settle();
        EXPECT_EQ(rig.model->readiness(), c.readiness);
        const bool runs = c.readiness.canRun();
        EXPECT_EQ(rig.model->journal().count(), runs ? 1u : 0u);
        // Work that cannot run waits at the slow rate. Work that ran was published before its drain, so the
        // fast rate holds until the next tick sees nothing left.
        EXPECT_TRUE(rig.model->hasWork());
        if (runs) {
            EXPECT_EQ(rig.model->currentPumpInterval(), AppModel::busyPumpInterval);
            rig.scheduler->advance(seconds(3));
            EXPECT_TRUE(
                rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::idlePumpInterval; }));
            EXPECT_FALSE(rig.model->hasWork());
        } else {
            EXPECT_EQ(rig.model->currentPumpInterval(), AppModel::idlePumpInterval);
        }
    }
}

TEST(PumpLoop, TicksAtThreeSecondsWhileWorkWaitsAndThirtyOtherwise) {
    ShellRig rig;
    rig.settleInterval = 5;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(rig.model->currentPumpInterval(), AppModel::idlePumpInterval);

    // A file that starts settling: work that can run.
    const auto url = rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.announce(in, url));
    ASSERT_TRUE(rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::busyPumpInterval; }));
    EXPECT_TRUE(rig.model->hasWork());

    // Each tick pumps; once settled the file is renamed and the rate falls back.
    rig.clock->advance(3);
    rig.scheduler->advance(seconds(3));
    rig.settle();
    EXPECT_EQ(rig.model->journal().count(), 0u);
    rig.clock->advance(3);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
    rig.settle();
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::idlePumpInterval; }));
    EXPECT_FALSE(rig.model->hasWork());
}

// A file is renamed once it has settled, not at the pump's next tick after that; while renaming is paused
// nothing waits for a settle time.
TEST(PumpLoop, AFileIsRenamedWhenItSettlesNotAtTheNextTick) {
    ShellRig rig;
    rig.settleInterval = 5;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    const auto url = rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.announce(in, url));
    ASSERT_TRUE(rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::busyPumpInterval; }));

    // The tick at 3 seconds finds it settling; the ticks would next come at 6.
    rig.clock->advance(3);
    rig.scheduler->advance(seconds(3));
    rig.settle();
    EXPECT_EQ(rig.model->journal().count(), 0u);
    rig.clock->advance(2.1);
    rig.scheduler->advance(std::chrono::milliseconds(2100));
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));

    // Paused: a settling file leaves no settle check behind, only the pump task's own tick.
    rig.model->setPaused(true);
    rig.settle();
    const auto other = rig.seed("/in", "b.pdf");
    ASSERT_TRUE(rig.announce(in, other));
    ASSERT_TRUE(rig.wait([&] { return rig.model->hasWork(); }));
    rig.settle();
    EXPECT_EQ(rig.scheduler->pendingCount(), 1u);
}

// A file that grows past the size limit while it settles can never settle; it must not keep the pump at the
// fast rate and the file shown as waiting for good.
TEST(PumpLoop, AStrandedSampleNoLongerKeepsThePumpAtThreeSeconds) {
    ShellRig rig;
    rig.settleInterval = 5;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    const auto url = rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.announce(in, url));
    ASSERT_TRUE(rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::busyPumpInterval; }));
    EXPECT_EQ(rig.model->queuedCount(), 1);

    rig.fileSystem->addFile("a.pdf", "/in", 0, Date{700000001}, "");
    // The tick that drops the sample published the work it found before; the next one sees none.
    for (int tick = 0; tick < 2; ++tick) {
        rig.clock->advance(3);
        rig.scheduler->advance(seconds(3));
        rig.settle();
    }
    ASSERT_TRUE(rig.wait([&] { return rig.model->currentPumpInterval() == AppModel::idlePumpInterval; }));
    EXPECT_FALSE(rig.model->hasWork());
    EXPECT_EQ(rig.model->queuedCount(), 0);
}

TEST(PumpLoop, EveryTickReadsTheModelsAvailability) {
    ShellRig rig;
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(rig.model->availability(), ModelAvailability::available);
    for (auto availability :
         {ModelAvailability::notReady, ModelAvailability::available, ModelAvailability::notReady}) {
        rig.proposer->m_availability = availability;
        rig.scheduler->advance(seconds(30));
        EXPECT_TRUE(rig.wait([&] { return rig.model->availability() == availability; }));
    }
    EXPECT_EQ(rig.count(Signal::appLaunched()), 1);
}

TEST(PumpLoop, TheFirstTickOffersTheDailyHeartbeat) {
    ShellRig rig;
    rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    auto heartbeats = [&] {
        const auto signals = rig.sink->signals();
        return std::count_if(signals.begin(), signals.end(), [](const Signal& signal) {
            return std::holds_alternative<Signal::DailyHeartbeat>(signal.value);
        });
    };
    EXPECT_EQ(heartbeats(), 0);
    rig.scheduler->advance(seconds(30));
    EXPECT_TRUE(rig.wait([&] { return heartbeats() == 1; }));
    rig.scheduler->advance(seconds(30));
    rig.settle();
    EXPECT_EQ(heartbeats(), 1) << "the reporter keeps to one a day";
}

// The GUI thread never waits on the engine: a timer fires on time while a sweep holds the serial lane and
// while a file's extraction holds the drain.
TEST(Responsiveness, AGuiTimerFiresOnTimeWhileTheEngineIsBusy) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.extractor->hold("a.pdf");
    rig.access->holdNextBody(); // the start-up sweep
    rig.make();
    bool started = false;
    rig.model->start([&] { started = true; });
    auto timerFiresWithin = [&](std::chrono::milliseconds limit) {
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 firedAfter = -1;
        QTimer::singleShot(20, [&] { firedAfter = elapsed.elapsed(); });
        rig.wait([&] { return firedAfter >= 0; }, limit);
        return firedAfter >= 0 && firedAfter < limit.count();
    };
    ASSERT_TRUE(rig.access->waitForHeldBody());
    EXPECT_TRUE(timerFiresWithin(std::chrono::milliseconds(1000))) << "during the sweep";
    rig.access->releaseBody();
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    EXPECT_TRUE(timerFiresWithin(std::chrono::milliseconds(1000))) << "during the held file";
    rig.extractor->release("a.pdf");
    EXPECT_TRUE(rig.wait([&] { return started && rig.model->journal().count() == 1; }));
}

} // namespace
} // namespace orrinel
