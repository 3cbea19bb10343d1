#include "adapters/extraction/LiveExtractor.h"
#include "app/shell/WatchLoop.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orrinel {
namespace {

using namespace orrinel::testing;

FileEvent appeared(const WatchedFolder& folder, const std::filesystem::path& url) {
    return FileEvent{folder.id, url, FileEventKind::appeared, Date{800000000}, WorkOrigin::arrival};
}

// The next event reaches the engine only after the previous one was handled and pumped to its end.
TEST(WatchLoop, HandlesOneRunOfEventsAtATimeWithItsPump) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    const auto a = rig.seed("/in", "a.pdf");
    const auto b = rig.seed("/in", "b.pdf");
    rig.extractor->hold("a.pdf");
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->yield(appeared(in, a)); }));
    ASSERT_TRUE(rig.extractor->waitForArrival("a.pdf"));
    ASSERT_TRUE(rig.watcher->yield(appeared(in, b)));
    rig.settle(std::chrono::milliseconds(300));
    // a is out of the queue and being read; b, had it been handed over, would be settling.
    EXPECT_FALSE(rig.engine->hasWork());
    EXPECT_EQ(rig.extractor->extracted(), std::vector<std::string>{"a.pdf"});

    rig.extractor->release("a.pdf");
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 2; }));
    EXPECT_EQ(rig.extractor->extracted(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
}

// Events that wait behind the one being handled go to the engine together and one pump follows them: none
// is lost, and a file that came and went within the run is not taken in.
TEST(WatchLoop, EventsWaitingBehindOneBeingHandledAreHandedInTogether) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    const auto first = rig.seed("/in", "first.pdf");
    rig.access->holdNextBody();
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->yield(appeared(in, first)); }));
    ASSERT_TRUE(rig.access->waitForHeldBody());

    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("burst " + std::to_string(i) + ".pdf");
        ASSERT_TRUE(rig.watcher->yield(appeared(in, rig.seed("/in", names.back()))));
    }
    const auto gone = rig.seed("/in", "gone.pdf");
    ASSERT_TRUE(rig.watcher->yield(appeared(in, gone)));
    rig.fileSystem->removeFile("gone.pdf", "/in");
    ASSERT_TRUE(rig.watcher->yield(
        FileEvent{in.id, gone, FileEventKind::vanished, Date{800000000}, WorkOrigin::arrival}));
    rig.access->releaseBody();

    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == names.size() + 1; }));
    rig.settle(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.model->journal().count(), names.size() + 1);
    std::set<std::string> renamed;
    for (const JournalEntry& entry : rig.model->journal().entries) {
        renamed.insert(entry.originalName);
    }
    names.push_back("first.pdf");
    EXPECT_EQ(renamed, std::set<std::string>(names.begin(), names.end()));
    EXPECT_FALSE(rig.engine->hasWork());
    EXPECT_EQ(rig.model->workByFolder(), (std::map<Uuid, int64_t>{}));
}

// A watcher whose streams start only once the test lets them, as a slow start of the inotify watch does.
class HeldWatcher final : public FolderWatcher {
public:
    FileEventStream events(const std::vector<WatchedFolder>&) override {
        std::unique_lock lock(m_mutex);
        ++m_asked;
        m_changed.wait(lock, [this] { return m_letThrough > m_started; });
        ++m_started;
        return std::move(FileEventStream::make().stream);
    }
    int asked() {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    void letOneThrough() {
        {
            std::lock_guard lock(m_mutex);
            ++m_letThrough;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_asked = 0;
    int m_letThrough = 0;
    int m_started = 0;
};

// A sweep that reads a folder before its watch is in place misses a file that arrives between the two: the
// loop says when the last restart's stream is in place, and not before.
TEST(WatchLoop, SaysItIsWatchingOnlyOnceTheLastRestartsStreamIsInPlace) {
    auto watcher = std::make_shared<HeldWatcher>();
    WatchLoop loop(watcher, [](std::vector<FileEvent>, std::function<void()> handled) { handled(); });
    std::atomic<int> watching{0};
    const auto told = [&] { ++watching; };

    WatchedFolder folder;
    folder.id = Uuid::random();
    loop.restart({folder});
    loop.whenWatching(told);
    ASSERT_TRUE(waitOffTheGuiThread([&] { return watcher->asked() == 1; }));
    // A second restart while the first stream is being started: only the second one's stream counts.
    loop.restart({folder});
    loop.whenWatching(told);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(watching.load(), 0);

    watcher->letOneThrough();
    ASSERT_TRUE(waitOffTheGuiThread([&] { return watcher->asked() == 2; }));
    EXPECT_EQ(watching.load(), 0) << "told after the first stream, which the second restart replaces";

    watcher->letOneThrough();
    EXPECT_TRUE(waitOffTheGuiThread([&] { return watching.load() == 2; }));
    // In place already: told at once.
    loop.whenWatching(told);
    EXPECT_EQ(watching.load(), 3);
}

TEST(WatchLoop, ARestartEndsTheOldStreamBeforeTheNewOneStarts) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    const WatchedFolder out = rig.addFolder("/out");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->log().size() == 1; }));
    EXPECT_EQ(rig.watcher->selections().at(0), (std::vector<WatchedFolder>{in, out}));

    // The folder "out" is paused: watching restarts without it.
    WatchedFolder paused = out;
    paused.isEnabled = false;
    rig.model->setFolders({in, paused});
    rig.model->restartWatching();
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->log().size() == 3; }));
    EXPECT_EQ(rig.watcher->log(), (std::vector<std::string>{"start 1", "stop 1", "start 2"}));
    EXPECT_EQ(rig.watcher->selections().at(1), std::vector<WatchedFolder>{in});

    // Events of the new stream are handled.
    const auto a = rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.watcher->yield(appeared(in, a)));
    EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));

    // Nothing left to watch: the stream ends and none starts.
    rig.model->setFolders({paused});
    rig.model->restartWatching();
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->log().size() == 4; }));
    rig.settle();
    EXPECT_EQ(rig.watcher->log().back(), "stop 2");
}

TEST(ResolveFolders, RegistersResolvedFoldersAndMarksTheOthers) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    const WatchedFolder lost = rig.addFolder("/lost");
    const WatchedFolder paused = rig.addFolder("/paused", false);
    rig.access->urls.erase(lost.id);
    rig.access->refreshed[in.id] = {9, 9};
    rig.seed("/in", "a.pdf");
    rig.seed("/paused", "p.pdf");
    ASSERT_TRUE(rig.startAndWait());

    EXPECT_EQ(rig.model->foldersWithoutAccess(), std::set<Uuid>{lost.id});
    EXPECT_EQ(rig.model->resolved(),
              (std::map<Uuid, std::filesystem::path>{{in.id, "/in"}, {paused.id, "/paused"}}));
    // The refreshed bookmark went to the store and was published.
    EXPECT_EQ(rig.store->folders().at(0).bookmark, (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(rig.model->folders().at(0).bookmark, (std::vector<uint8_t>{9, 9}));
    ASSERT_TRUE(rig.wait([&] { return rig.watcher->selections().size() == 1; }));
    EXPECT_EQ(rig.watcher->selections().at(0).size(), 1u);
    EXPECT_EQ(rig.watcher->selections().at(0).at(0).id, in.id);
    // Only the enabled folder's file was swept in and renamed.
    ASSERT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
    EXPECT_TRUE(rig.fileSystem->exists("/paused/p.pdf"));
}

// The composition's content reader, started ahead through the model: one helper waits once a folder is
// registered, at start-up or when the first folder is added, and no further one for further folders; with no
// folder nothing starts.
TEST(ResolveFolders, TheFirstRegisteredFolderStartsOneExtractionHelperAhead) {
    struct Case {
        const char* label;
        bool folderAtStart;
    };
    for (const Case c :
         {Case{"folder stored before start-up", true}, Case{"first folder added later", false}}) {
        SCOPED_TRACE(c.label);
        // Declared before the rig: it outlives the model, whose lanes may still call it.
        LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
        std::atomic<int> prepared{0};
        ShellRig rig;
        rig.prepareExtraction = [&] {
            ++prepared;
            extractor.prepare();
        };
        if (c.folderAtStart) {
            rig.addFolder("/in");
        }
        rig.picks = {std::filesystem::path("/scans"), std::filesystem::path("/more")};
        ASSERT_TRUE(rig.startAndWait());
        if (!c.folderAtStart) {
            rig.settle(std::chrono::milliseconds(500));
            EXPECT_EQ(prepared, 0);
            EXPECT_EQ(extractor.waitingHelpers(), 0u);
            bool added = false;
            rig.model->chooseFolder();
            rig.model->addPendingFolder([&] { added = true; });
            ASSERT_TRUE(rig.wait([&] { return added; }));
        }
        EXPECT_TRUE(rig.wait([&] { return extractor.waitingHelpers() == 1; }));

        // Another folder registers the folders again: still the one helper.
        bool added = false;
        rig.model->chooseFolder();
        rig.model->addPendingFolder([&] { added = true; });
        ASSERT_TRUE(rig.wait([&] { return added; }));
        EXPECT_EQ(rig.store->folders().size(), 2u);
        rig.settle(std::chrono::milliseconds(500));
        EXPECT_GE(prepared, 2);
        EXPECT_EQ(extractor.waitingHelpers(), 1u);
    }
}

TEST(Sweep, AFolderWithoutAccessOrUnknownAsksNothing) {
    ShellRig rig;
    const WatchedFolder lost = rig.addFolder("/lost");
    rig.access->urls.erase(lost.id);
    rig.seed("/lost", "a.pdf");
    ASSERT_TRUE(rig.startAndWait());
    for (const std::optional<Uuid>& id :
         {std::optional<Uuid>(lost.id), std::optional<Uuid>(Uuid::random()), std::optional<Uuid>()}) {
        bool swept = false;
        rig.model->sweep(id, RenameEngine::Sweep::ordinary, [&] { swept = true; });
        EXPECT_TRUE(swept) << "returns at once";
    }
    rig.settle();
    EXPECT_FALSE(rig.engine->hasWork());
}

// Files that arrive in the remaining folders while watching restarts after a removal are taken in by the
// sweep that follows the restart.
TEST(RestartWatching, AfterARemovalTheRemainingFoldersAreSwept) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    const WatchedFolder gone = rig.addFolder("/gone");
    ASSERT_TRUE(rig.startAndWait());
    rig.store->removeFolder(gone.id);
    rig.model->setFolders(rig.store->folders());
    rig.seed("/in", "arrived-meanwhile.pdf");
    bool done = false;
    rig.model->resolveFolders([&] { rig.model->restartWatchingAfterRemoval([&] { done = true; }); });
    ASSERT_TRUE(rig.wait([&] { return done; }));
    EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
    EXPECT_EQ(rig.model->journal().entries.at(0).originalName, "arrived-meanwhile.pdf");
    EXPECT_EQ(rig.watcher->selections().back(), std::vector<WatchedFolder>{in});
}

} // namespace
} // namespace orrinel
