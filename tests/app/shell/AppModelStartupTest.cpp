#include "app/views/Banners.h"
#include "harness/Scenario.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {
namespace {

using namespace orrinel::testing;

TEST(Startup, PublishesTheStoredStateAndRenamesWhatIsAlreadyInTheFolders) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    rig.seed("/in", "scan.pdf");
    rig.storeSettings([](Settings& settings) { settings.templateText = "{sender} {title}"; });
    rig.proposer->m_availability = ModelAvailability::notReady;
    ASSERT_TRUE(rig.startAndWait());

    AppModel& model = *rig.model;
    EXPECT_EQ(model.settings(), rig.store->settings());
    EXPECT_EQ(model.folders(), rig.store->folders());
    EXPECT_EQ(model.availability(), ModelAvailability::notReady);
    EXPECT_EQ(model.resolved(), (std::map<Uuid, std::filesystem::path>{{in.id, "/in"}}));
    ASSERT_TRUE(rig.wait([&] { return model.journal().count() == 1; }));
    EXPECT_TRUE(rig.wait([&] { return rig.storedEntries() == 1; }));
    EXPECT_EQ(model.renamedThisLaunch(), 1);
    EXPECT_EQ(rig.count(Signal::appLaunched()), 1);
    // Watching the one enabled folder with access.
    EXPECT_TRUE(rig.wait([&] { return rig.watcher->selections().size() == 1; }));
    EXPECT_EQ(rig.watcher->selections().at(0), std::vector<WatchedFolder>{in});
}

// Start-up ends only after its first drain, which a slow file keeps going: what depends on the stored
// settings alone (whether a window must open) is told as soon as they and the folders are published.
TEST(Startup, TellsWhenTheStoredSettingsArePublishedLongBeforeItEnds) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    rig.seed("/in", "scan.pdf");
    rig.storeSettings([](Settings& settings) { settings.showsMenuBarIcon = false; });
    rig.extractor->hold("scan.pdf");
    rig.make();
    std::optional<Settings> publishedSettings;
    std::vector<WatchedFolder> publishedFolders;
    bool ended = false;
    rig.model->start([&] { ended = true; },
                     [&] {
                         publishedSettings = rig.model->settings();
                         publishedFolders = rig.model->folders();
                     });
    ASSERT_TRUE(rig.extractor->waitForArrival("scan.pdf"));
    ASSERT_TRUE(rig.wait([&] { return publishedSettings.has_value(); }));
    EXPECT_EQ(*publishedSettings, rig.store->settings());
    EXPECT_FALSE(publishedSettings->showsMenuBarIcon);
    EXPECT_EQ(publishedFolders, std::vector<WatchedFolder>{in});
    EXPECT_FALSE(ended) << "the first drain is still held";
    rig.extractor->release("scan.pdf");
    EXPECT_TRUE(rig.wait([&] { return ended; }));
}

TEST(Startup, AUserWhoSwitchedUsageCountsOffSendsNothing) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "scan.pdf");
    rig.storeSettings([](Settings& settings) { settings.telemetryEnabled = false; });
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
    rig.scheduler->advance(std::chrono::seconds(31));
    rig.settle();
    EXPECT_TRUE(rig.sink->signals().empty());
}

TEST(Startup, AStoredHistoryLimitOfNoneLeavesNoJournalFile) {
    ShellRig rig;
    (void)rig.files->write(R"({"entries":[],"limit":100})", JournalStore::fileName);
    rig.storeSettings([](Settings& settings) { settings.historyLimit = HistoryLimit::none; });
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_TRUE(rig.model->journal().entries.empty());
    EXPECT_FALSE(rig.files->read(JournalStore::fileName));
}

TEST(Startup, TheSeedFolderJoinsOnlyAnEmptyListAndTheFirstRunNoticeCanBeMarkedSeen) {
    auto store = std::make_shared<OrrinelStore>(std::make_shared<MemoryStorage>(), "en");
    std::vector<WatchedFolder> seeds;
    for (const char* path : {"/seed", "/second-seed"}) {
        SCOPED_TRACE(path);
        ShellRig rig;
        rig.store = store;
        seeds.push_back(*rig.access->makeFolder(path, Date{1}));
        rig.seedFolder = seeds.back();
        rig.suppressFirstRunNotice = true;
        ASSERT_TRUE(rig.startAndWait());
        EXPECT_EQ(rig.model->folders(), std::vector<WatchedFolder>{seeds.front()});
        EXPECT_TRUE(rig.model->settings().hasSeenFirstRunNotice);
        EXPECT_TRUE(store->settings().hasSeenFirstRunNotice);
    }
}

// The login-item notice after start-up and after applying settings: the wanted state against what the system
// reports once it was asked to follow.
TEST(Startup, TheLoginItemNoticeFollowsTheReconcilerTable) {
    struct Case {
        bool wanted;
        const char* status;
        bool refuses;
        std::optional<LoginItemNotice> expected;
    };
    const std::vector<Case> cases = {
        {true, "notRegistered", false, std::nullopt},
        {true, "enabled", false, std::nullopt},
        {true, "requiresApproval", true, LoginItemNotice::willNotLaunch},
        {true, "notRegistered", true, LoginItemNotice::willNotLaunch},
        {false, "enabled", true, LoginItemNotice::launchesAnyway},
        {false, "requiresApproval", true, LoginItemNotice::launchesAnyway},
        {false, "enabled", false, std::nullopt},
        {false, "notRegistered", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted ? "on, " : "off, ") + c.status + (c.refuses ? ", refusing" : ""));
        {
            ShellRig rig;
            rig.loginService = std::make_shared<ScriptedLoginItem>(c.status, c.refuses);
            rig.storeSettings([&](Settings& settings) { settings.launchAtLogin = c.wanted; });
            ASSERT_TRUE(rig.startAndWait());
            EXPECT_EQ(rig.model->loginItemNotice(), c.expected);
        }
        {
            ShellRig rig;
            rig.loginService = std::make_shared<ScriptedLoginItem>(c.status, c.refuses);
            rig.storeSettings([&](Settings& settings) { settings.launchAtLogin = !c.wanted; });
            ASSERT_TRUE(rig.startAndWait());
            Settings changed = rig.model->settings();
            changed.launchAtLogin = c.wanted;
            bool applied = false;
            rig.model->applySettings(changed, [&] { applied = true; });
            ASSERT_TRUE(rig.wait([&] { return applied; }));
            EXPECT_EQ(rig.model->settings().launchAtLogin, c.wanted);
            EXPECT_EQ(rig.model->loginItemNotice(), c.expected);
        }
    }
}

TEST(ApplySettings, SavesPublishesReportsAndPumpsOnlyWhenResumed) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.storeSettings([](Settings& settings) { settings.isPaused = true; });
    rig.seed("/in", "scan.pdf");
    ASSERT_TRUE(rig.startAndWait());
    rig.settle();
    EXPECT_TRUE(rig.model->journal().entries.empty()) << "paused";

    Settings changed = rig.model->settings();
    changed.renamesOnBatteryToo = false;
    bool applied = false;
    rig.model->applySettings(changed, [&] { applied = true; });
    ASSERT_TRUE(rig.wait([&] { return applied; }));
    EXPECT_EQ(rig.store->settings(), changed);
    EXPECT_EQ(rig.model->settings(), changed);
    EXPECT_EQ(rig.count(Signal::settingChanged(SettingName::renamesOnBatteryToo)), 1);
    rig.settle();
    EXPECT_TRUE(rig.model->journal().entries.empty()) << "still paused, so no pump";

    changed.isPaused = false;
    applied = false;
    rig.model->applySettings(changed, [&] { applied = true; });
    ASSERT_TRUE(rig.wait([&] { return applied; }));
    EXPECT_EQ(rig.model->journal().count(), 1) << "resuming pumps before the call ends";
}

// Two applies made before the first is published: each change is reported once, by the apply that made it.
TEST(ApplySettings, AppliesInARowReportEachChangeOnce) {
    ShellRig rig;
    ASSERT_TRUE(rig.startAndWait());
    Settings first = rig.model->settings();
    first.renamesOnBatteryToo = !first.renamesOnBatteryToo;
    Settings second = first;
    second.templateText = "{title}";
    int applied = 0;
    EXPECT_FALSE(rig.model->isApplyingSettings());
    rig.model->applySettings(first, [&] { ++applied; });
    rig.model->applySettings(second, [&] { ++applied; });
    EXPECT_TRUE(rig.model->isApplyingSettings());
    ASSERT_TRUE(rig.wait([&] { return applied == 2; }));
    EXPECT_FALSE(rig.model->isApplyingSettings());
    EXPECT_EQ(rig.model->settings(), second);
    EXPECT_EQ(rig.count(Signal::settingChanged(SettingName::renamesOnBatteryToo)), 1);
    EXPECT_EQ(rig.count(Signal::settingChanged(SettingName::templateText)), 1);
}

TEST(ApplySettings, SetPausedPumpsExactlyWhenResuming) {
    struct Case {
        bool storedPaused;
        bool wanted;
        bool renames;
    };
    for (const Case c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.storedPaused) + " -> " + std::to_string(c.wanted));
        ShellRig rig;
        rig.addFolder("/in");
        rig.storeSettings([&](Settings& settings) { settings.isPaused = true; });
        rig.seed("/in", "scan.pdf");
        ASSERT_TRUE(rig.startAndWait());
        if (!c.storedPaused) {
            // Paused at start so nothing ran; now unpaused in the store and the model without a pump.
            rig.store->setSettings([&] {
                Settings s = rig.model->settings();
                s.isPaused = false;
                return s;
            }());
            rig.model->changeSettings([](Settings& s) { s.isPaused = false; });
        }
        QSignalSpy announced(rig.model.get(), &AppModel::settingsChanged);
        bool done = false;
        rig.model->setPaused(c.wanted, [&] { done = true; });
        EXPECT_GE(announced.count(), 1) << "announced at once";
        EXPECT_EQ(rig.model->settings().isPaused, c.wanted);
        ASSERT_TRUE(rig.wait([&] { return done; }));
        EXPECT_EQ(rig.model->journal().count(), c.renames ? 1u : 0u);
        EXPECT_EQ(rig.store->settings().isPaused, c.wanted);
    }
}

// Resuming brings exactly one pump, whether through setPaused or through applySettings: both cost the same
// work in the folders, and a second pump would cost that work twice.
TEST(ApplySettings, ResumingPumpsOnceWhicheverWayItIsAsked) {
    struct Case {
        const char* name;
        std::function<void(AppModel&, AppModel::Then)> resume;
    };
    const std::vector<Case> cases = {
        {"setPaused", [](AppModel& model, AppModel::Then then) { model.setPaused(false, std::move(then)); }},
        {"applySettings",
         [](AppModel& model, AppModel::Then then) {
             Settings resumed = model.settings();
             resumed.isPaused = false;
             model.applySettings(resumed, std::move(then));
         }},
    };
    std::map<std::string, int> work;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig;
        rig.addFolder("/in");
        rig.storeSettings([](Settings& settings) { settings.isPaused = true; });
        rig.seed("/in", "scan.pdf");
        ASSERT_TRUE(rig.startAndWait());
        rig.settle();
        ASSERT_TRUE(rig.model->journal().entries.empty()) << "paused";
        const int before = rig.access->bodies;
        bool done = false;
        c.resume(*rig.model, [&] { done = true; });
        ASSERT_TRUE(rig.wait([&] { return done; }));
        rig.settle();
        EXPECT_EQ(rig.model->journal().count(), 1u);
        work[c.name] = rig.access->bodies - before;
    }
    // One pump here: a look at the settling files, the file renamed, and the look that finds no more.
    EXPECT_EQ(work["applySettings"], 3);
    EXPECT_EQ(work["setPaused"], work["applySettings"]);
}

// The journal store's copy lacks the renames of a drain in progress: applying settings then must neither
// publish nor write fewer entries than there are.
TEST(ApplySettings, DuringAHeldDrainNeverLowersThePublishedOrStoredEntries) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.extractor->hold("b.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("b.pdf"));
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1 && rig.storedEntries() == 1; }));

    std::vector<std::size_t> published;
    QObject::connect(rig.model.get(), &AppModel::journalChanged,
                     [&] { published.push_back(rig.model->journal().count()); });
    std::vector<std::size_t> stored;
    QObject::connect(rig.model.get(), &AppModel::journalChanged,
                     [&] { stored.push_back(rig.storedEntries()); });
    Settings changed = rig.model->settings();
    changed.templateText = "{title}";
    changed.historyLimit = HistoryLimit::twoHundred;
    bool applied = false;
    rig.model->applySettings(changed, [&] { applied = true; });
    ASSERT_TRUE(rig.wait([&] { return applied; }));
    EXPECT_EQ(rig.model->journal().count(), 1u);
    EXPECT_EQ(rig.storedEntries(), 1u);
    for (std::size_t count : published) {
        EXPECT_GE(count, 1u);
    }
    for (std::size_t count : stored) {
        EXPECT_GE(count, 1u);
    }

    rig.extractor->release("b.pdf");
    EXPECT_TRUE(rig.wait([&] { return rig.storedEntries() == 2 && rig.model->journal().count() == 2; }));
}

// A rename the user made outside the application reaches the engine's journal only; applying settings must
// not put the journal store's older copy back in the views and on disk.
TEST(ApplySettings, PublishesAndStoresTheEnginesJournal) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_EQ(rig.model->journal().count(), 1u);
    const JournalEntry entry = rig.model->journal().entries.at(0);
    ASSERT_TRUE(rig.fileSystem->rename("/in/" + entry.newName, "mine.pdf"));
    ASSERT_TRUE(rig.announce(in, "/in/mine.pdf"));
    ASSERT_TRUE(rig.wait([&] { return rig.engine->journal().entries.at(0).editedAs.has_value(); }));

    Settings changed = rig.model->settings();
    changed.templateText = "{title}";
    bool applied = false;
    rig.model->applySettings(changed, [&] { applied = true; });
    ASSERT_TRUE(rig.wait([&] { return applied; }));
    EXPECT_EQ(rig.model->journal(), rig.engine->journal());
    EXPECT_EQ(JournalStore(rig.files, HistoryLimit::fiveHundred, *rig.clock).journal().entries,
              rig.engine->journal().entries);
}

// Switching history off through the settings empties the engine's journal, what the views show and the file;
// switching it back on brings no old entry back.
TEST(ApplySettings, AHistoryLimitOfNoneEmptiesTheShownAndStoredJournal) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 2 && rig.storedEntries() == 2; }));

    for (const HistoryLimit limit : {HistoryLimit(HistoryLimit::none), HistoryLimit(HistoryLimit::hundred)}) {
        Settings changed = rig.model->settings();
        changed.historyLimit = limit;
        bool applied = false;
        rig.model->applySettings(changed, [&] { applied = true; });
        ASSERT_TRUE(rig.wait([&] { return applied; }));
        EXPECT_EQ(rig.engine->journal().count(), 0u);
        EXPECT_EQ(rig.model->journal().count(), 0u);
        EXPECT_EQ(rig.storedEntries(), 0u);
    }
}

TEST(ApplySettings, TheUpdaterIsNeverMadeOnLinux) {
    ShellRig rig;
    rig.storeSettings([](Settings& settings) { settings.hasSeenFirstRunNotice = true; });
    ASSERT_TRUE(rig.startAndWait());
    rig.model->startUpdaterIfAllowed();
    EXPECT_EQ(rig.model->updater(), nullptr);
}

} // namespace
} // namespace orrinel

namespace orrinel {
namespace {

using namespace orrinel::testing;

// With history off nothing in the journal remembers what was renamed; the next launch must still know its
// own names, or every file would be renamed again from the name the first run gave it.
TEST(Startup, FilesRenamedInAnEarlierRunAreNotRenamedAgainAfterARestart) {
    auto files = std::make_shared<MemoryFileStorage>();
    auto fileSystem = std::make_shared<FakeFileSystem>();
    auto defaults = std::make_shared<MemoryStorage>();
    std::optional<WatchedFolder> folder;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ShellRig rig;
        rig.files = files;
        rig.fileSystem = fileSystem;
        rig.defaults = defaults;
        rig.store = std::make_shared<OrrinelStore>(defaults, "en");
        if (run == 0) {
            folder = rig.addFolder("/in");
            rig.seed("/in", "scan.pdf");
            rig.storeSettings([](Settings& settings) { settings.historyLimit = HistoryLimit::none; });
        } else {
            rig.access->urls[folder->id] = "/in";
        }
        ASSERT_TRUE(rig.startAndWait());
        rig.settle();
        EXPECT_EQ(rig.model->renamedThisLaunch(), run == 0 ? 1 : 0);
        EXPECT_EQ(rig.extractor->extracted().size(), run == 0 ? 1u : 0u);
    }
    EXPECT_EQ(fileSystem->contentsOfDirectory("/in")->size(), 1u);
}

} // namespace
} // namespace orrinel

namespace orrinel {
namespace {

using namespace orrinel::testing;

// A gate that the test opens; until then whoever passes it waits.
class Gate {
public:
    void pass() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// The UI-test watcher, whose stream is full as soon as it is made, handed to the watch loop only once the
// gate opens: a loop as slow to take the held events as a loaded machine can make it.
class LateWatcher final : public FolderWatcher {
public:
    LateWatcher(std::shared_ptr<FolderWatcher> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner)), m_gate(std::move(gate)) {}
    FileEventStream events(const std::vector<WatchedFolder>& folders) override {
        auto stream = m_inner->events(folders);
        m_gate->pass();
        return stream;
    }

private:
    std::shared_ptr<FolderWatcher> m_inner;
    std::shared_ptr<Gate> m_gate;
};

// The UI-test folder access whose first body (the start-up sweep) runs only once the gate opens, so that the
// events reach the serial lane while the sweep still runs.
class LateSweepAccess final : public FolderAccess {
public:
    LateSweepAccess(std::shared_ptr<FolderAccess> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner)), m_gate(std::move(gate)) {}
    Expected<Resolved, BookmarkError> resolve(const WatchedFolder& folder) override {
        return m_inner->resolve(folder);
    }
    Expected<WatchedFolder, BookmarkError> makeFolder(const std::filesystem::path& url,
                                                      Date addedAt) override {
        return m_inner->makeFolder(url, addedAt);
    }

protected:
    void runWithAccess(const std::vector<std::filesystem::path>& urls,
                       const std::function<void()>& body) override {
        if (!m_passed.exchange(true)) {
            m_gate->pass();
        }
        m_inner->withAccess(urls, body);
    }

private:
    std::shared_ptr<FolderAccess> m_inner;
    std::shared_ptr<Gate> m_gate;
    std::atomic<bool> m_passed{false};
};

// The UI-test composition of a scenario, with its watcher or its folder access put behind a gate.
std::unique_ptr<AppModel> withGate(const AppModel& made, bool lateEvents, const std::shared_ptr<Gate>& gate) {
    AppModel::Inputs inputs;
    inputs.store = made.store();
    inputs.journalStore = made.journalStore();
    inputs.engine = made.engine();
    inputs.watcher = lateEvents ? std::make_shared<LateWatcher>(made.watcher(), gate) : made.watcher();
    inputs.access = lateEvents ? made.access() : std::make_shared<LateSweepAccess>(made.access(), gate);
    inputs.proposer = made.proposer();
    inputs.clock = made.clock();
    inputs.telemetry = made.telemetry();
    inputs.config = made.config();
    inputs.pickFolder = made.pickFolder();
    inputs.seedFolder = made.seedFolder();
    inputs.suppressFirstRunNotice = made.suppressFirstRunNotice();
    inputs.fixedConditions = made.fixedConditions();
    inputs.loginItem = made.loginItem();
    return std::make_unique<AppModel>(std::move(inputs));
}

// A file of a waiting scenario is found by the start-up sweep and announced by the watcher's event; the
// engine must see the sweep, then the event, then the start-up pump, or the file is taken in as backlog, is
// not counted as waiting and the banner never shows. Each delivery order is forced: the event as it comes,
// the event before the sweep ended (sweep held), and the event after the sweep's pump could have run
// (the watch loop held).
TEST(Startup, TheFileAnnouncedAtStartCountsAsWaitingWhateverTheOrderOfItsEvent) {
    struct Case {
        const char* scenario;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"on-battery", "Renaming is paused while this computer is on battery."},
        {"too-hot", "Renaming is paused until this computer cools down."},
    };
    enum class Order { asItComes, eventDuringTheSweep, eventLate };
    const std::vector<std::pair<Order, const char*>> orders = {{Order::asItComes, "event as it comes"},
                                                               {Order::eventDuringTheSweep, "sweep held"},
                                                               {Order::eventLate, "watch loop held"}};
    for (const Case& c : cases) {
        for (const auto& [order, orderName] : orders) {
            SCOPED_TRACE(std::string(c.scenario) + ", " + orderName);
            auto gate = std::make_shared<Gate>();
            std::unique_ptr<AppModel> made = AppModel::makeUITest({{"ORRINEL_SCENARIO", c.scenario}});
            std::unique_ptr<AppModel> model = order == Order::asItComes
                                                  ? std::move(made)
                                                  : withGate(*made, order == Order::eventLate, gate);
            bool started = false;
            model->start([&] { started = true; });
            if (order != Order::asItComes) {
                // Time for everything that does not wait for the gate: the events reach the GUI thread, or
                // the sweep's pump would run.
                processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
            }
            gate->open();
            ASSERT_TRUE(processEventsUntil([&] { return started; }));
            // Whatever is still queued runs out; the file then stays waiting, the drain being held back.
            processEventsUntil([] { return false; }, std::chrono::milliseconds(300));

            EXPECT_EQ(model->workByFolder(), (std::map<Uuid, int64_t>{{Scenario::folderID(), 1}}));
            EXPECT_TRUE(model->hasWork());
            EXPECT_FALSE(model->readiness().canRun());
            const auto banner = Banners::readiness(model->readiness(), model->queuedCount(), "en");
            EXPECT_TRUE(banner.has_value()) << "no readiness banner";
            if (!banner) {
                continue;
            }
            std::vector<std::string> rows;
            for (const BannerRow& row : banner->rows) {
                if (row.kind == BannerRow::Kind::title || row.kind == BannerRow::Kind::count) {
                    rows.push_back(row.text);
                }
            }
            EXPECT_EQ(rows, (std::vector<std::string>{c.title, "1 file is waiting."}));
        }
    }
}

} // namespace
} // namespace orrinel
