#include "app/shell/QuitPath.h"
#include "core/model/JournalStore.h"
#include "core/model/RenamedFiles.h"
#include "core/model/WriteAheadLog.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orrinel {
namespace {

using namespace orrinel::testing;

struct QuitRig : ShellRig {
    // A drain that renamed a.pdf, which the views have taken in, and is reading b.pdf, with c.pdf waiting
    // behind it.
    QuitRig() {
        in = addFolder("/in");
        seed("/in", "a.pdf");
        seed("/in", "b.pdf");
        seed("/in", "c.pdf");
        extractor->hold("b.pdf");
        startHeld();
        EXPECT_TRUE(extractor->waitForArrival("b.pdf"));
        EXPECT_TRUE(wait([&] { return model->journal().count() == 1; }));
    }
    WatchedFolder in;
};

TEST(Quit, WaitsForTheFileInProgressThenSavesAndStopsTakingWork) {
    QuitRig rig;
    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; });
    EXPECT_TRUE(rig.model->isQuitting());
    rig.settle();
    EXPECT_FALSE(ended) << "the file in progress is waited for";

    rig.extractor->release("b.pdf");
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
    EXPECT_EQ(rig.storedEntries(), 2u);
    EXPECT_EQ(rig.extractor->extracted(), (std::vector<std::string>{"a.pdf", "b.pdf"})) << "c.pdf stays";

    // Nothing runs any more: no tick, no event.
    rig.scheduler->advance(std::chrono::seconds(60));
    const auto c = std::filesystem::path("/in/c.pdf");
    rig.watcher->yield(
        FileEvent{rig.in.id, c, FileEventKind::changed, rig.clock->now(), WorkOrigin::arrival});
    rig.settle();
    EXPECT_EQ(rig.extractor->extracted().size(), 2u);
    EXPECT_EQ(rig.watcher->log().back(), "stop 1");
}

TEST(Quit, GivesUpWaitingAfterTheBoundWithEveryRenamedEntryStored) {
    QuitRig rig;
    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; }, std::chrono::seconds(25));
    rig.scheduler->advance(std::chrono::seconds(24));
    rig.settle();
    EXPECT_FALSE(ended);
    rig.scheduler->advance(std::chrono::seconds(1));
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended) << "a call still runs on the engine";
    EXPECT_EQ(rig.storedEntries(), 1u);
    // The held file ends after the last save, as it may before the process is gone: it is not renamed, so no
    // file is left renamed without its entry, and the next launch takes it in again.
    rig.extractor->release("b.pdf");
    EXPECT_TRUE(rig.wait([&] { return rig.model->drainLane().isIdle(); }));
    rig.settle();
    EXPECT_TRUE(rig.fileSystem->exists("/in/b.pdf"));
    EXPECT_EQ(rig.engine->journal().count(), 1u);
    EXPECT_EQ(rig.storedEntries(), 1u);
    EXPECT_FALSE(rig.engine->renamedFiles().contains(rig.fileSystem->attributes("/in/b.pdf")->identity));
}

// A file being read when the quit comes is given up at once: nothing waits for it, the history is saved, the
// file keeps its name and is taken in again at the next launch.
TEST(Quit, GivesUpAFileBeingReadAndSavesAtOnce) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.seed("/in", "c.pdf");
    rig.extractor->holdStoppable("b.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("b.pdf"));

    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; }, std::chrono::seconds(25));
    // No time passes on the scheduler: the bound plays no part.
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
    EXPECT_EQ(rig.storedEntries(), 1u);
    EXPECT_TRUE(rig.fileSystem->exists("/in/b.pdf"));
    EXPECT_EQ(rig.engine->journal().count(), 1u);
    EXPECT_FALSE(rig.engine->renamedFiles().contains(rig.fileSystem->attributes("/in/b.pdf")->identity));
    EXPECT_EQ(rig.extractor->extracted(), (std::vector<std::string>{"a.pdf", "b.pdf"})) << "c.pdf stays";
}

// Once quitting has begun the last save may be written at any moment: a history action then changes neither a
// file nor the history.
TEST(Quit, HistoryActionsOnceQuittingChangeNothing) {
    QuitRig rig;
    ASSERT_EQ(rig.model->journal().count(), 1u);
    const JournalEntry entry = rig.model->journal().entries.front();
    rig.model->quit([](bool) {});
    int answered = 0;
    rig.model->undo(entry, [&] { ++answered; });
    rig.model->redo(entry, [&] { ++answered; });
    rig.model->rename(entry, "Mine", [&] { ++answered; });
    rig.model->clearHistory([&] { ++answered; });
    EXPECT_EQ(answered, 4);
    rig.settle();
    EXPECT_TRUE(rig.fileSystem->exists("/in/" + entry.newName));
    ASSERT_EQ(rig.engine->journal().count(), 1u);
    EXPECT_EQ(rig.engine->journal().entries.front(), entry);
}

TEST(Quit, WithNothingInProgressEndsAtOnce) {
    ShellRig rig;
    rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; });
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
}

// A quit before start-up has handed the stored history to the engine must not save the engine's empty one
// over it.
TEST(Quit, RightAfterLaunchKeepsTheStoredHistory) {
    ShellRig earlier;
    earlier.addFolder("/in");
    earlier.seed("/in", "a.pdf");
    ASSERT_TRUE(earlier.startAndWait());
    ASSERT_TRUE(earlier.wait([&] { return earlier.storedEntries() == 1; }));
    const auto renamed = earlier.files->read("renamed.json");
    ASSERT_TRUE(renamed.has_value());

    ShellRig rig;
    rig.files = earlier.files;
    rig.make();
    rig.model->start();
    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; });
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    rig.settle();
    EXPECT_EQ(rig.storedEntries(), 1u);
    EXPECT_EQ(rig.files->read("renamed.json"), renamed);
}

// The disk as the engine sees it: the fake one, except that one look, once, waits until it is let go.
class HeldLookFileSystem final : public FileSystem {
public:
    HeldLookFileSystem(std::shared_ptr<FakeFileSystem> fake, int heldLook)
        : m_fake(std::move(fake)), m_heldLook(heldLook) {}

    Expected<FileAttributes, FileSystemError> attributes(const std::filesystem::path& url) const override {
        if (++m_looks == m_heldLook) {
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released; });
        }
        return m_fake->attributes(url);
    }
    bool isHeld() const {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    Expected<std::filesystem::path, FileSystemError> rename(const std::filesystem::path& url,
                                                            std::string_view newName) override {
        return m_fake->rename(url, newName);
    }
    Expected<std::filesystem::path, FileSystemError> renameInside(const FolderAnchor& folder,
                                                                  const std::filesystem::path& relative,
                                                                  std::string_view newName,
                                                                  const FileVersion& expected) override {
        return m_fake->renameInside(folder, relative, newName, expected);
    }
    Expected<OpenedFile, FileSystemError> openInside(const FolderAnchor& folder,
                                                     const std::filesystem::path& relative,
                                                     const FileVersion& expected) const override {
        return m_fake->openInside(folder, relative, expected);
    }
    std::string resolvedPath(const std::filesystem::path& url) const override {
        return m_fake->resolvedPath(url);
    }
    bool exists(const std::filesystem::path& url) const override { return m_fake->exists(url); }
    Expected<std::vector<std::string>, FileSystemError>
    contentsOfDirectory(const std::filesystem::path& folder) const override {
        return m_fake->contentsOfDirectory(folder);
    }
    std::optional<std::filesystem::path> locate(const FileIdentity& identity,
                                                const std::filesystem::path& folder) const override {
        return m_fake->locate(identity, folder);
    }
    Expected<std::string, FileSystemError> digest(const OpenedFile& file) const override {
        return m_fake->digest(file);
    }

private:
    const std::shared_ptr<FakeFileSystem> m_fake;
    const int m_heldLook;
    mutable std::atomic<int> m_looks{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_holding = false;
    bool m_released = false;
};

std::size_t undecidedRecords(const std::shared_ptr<FileStorage>& files) {
    std::size_t undecided = 0;
    for (const WriteAheadLog::Record& record : WriteAheadLog(files).records()) {
        undecided += record.made ? 0 : 1;
    }
    return undecided;
}

std::size_t renamedOnDisk(const std::shared_ptr<FileStorage>& files) {
    const auto text = files->read(JournalStore::renamedFileName);
    const auto renamed = text ? RenamedFiles::fromJsonText(*text) : std::nullopt;
    return renamed ? renamed->count() : 0;
}

// A quit while the start looks at the renames a killed run left in a long log ends within two seconds: the
// look stops between two records, and those not decided stay in the log for the next start, which brings
// them back; no rename is lost or brought back twice.
TEST(Quit, DuringTheRecoveryOfALongLogEndsWithinTwoSecondsAndLosesNothing) {
    constexpr int count = 4000;
    ShellRig rig;
    rig.addFolder("/in");
    std::string log;
    for (int i = 0; i < count; ++i) {
        const std::string from = "scan " + std::to_string(i) + ".pdf";
        const std::string to = "Acme Invoice " + std::to_string(i) + ".pdf";
        const std::filesystem::path url = rig.seed("/in", to);
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.originalName = from;
        entry.newName = to;
        entry.at = Date{700000000};
        entry.identity = rig.fileSystem->attributes(url)->identity;
        log += *WriteAheadLog::intentLine(
            static_cast<uint64_t>(i + 1),
            WriteAheadLog::Intent{WriteAheadLog::Change::rename, "/in/" + from, url, entry.identity, entry});
    }
    ASSERT_TRUE(rig.files->write(log, WriteAheadLog::fileName));
    auto held = std::make_shared<HeldLookFileSystem>(rig.fileSystem, count / 2);
    rig.engineFileSystem = held;
    rig.make();
    rig.model->start();
    ASSERT_TRUE(rig.wait([&] { return held->isHeld(); }, std::chrono::seconds(20)));

    QElapsedTimer timer;
    timer.start();
    std::optional<bool> ended;
    rig.model->quit([&](bool drainEnded) { ended = drainEnded; });
    QTimer::singleShot(100, [&] { held->release(); });
    ASSERT_TRUE(rig.wait([&] { return ended.has_value(); }));
    EXPECT_LT(timer.elapsed(), 2000);
    rig.settle();
    const std::size_t undecided = undecidedRecords(rig.files);
    EXPECT_GT(undecided, 0u);
    EXPECT_EQ(renamedOnDisk(rig.files) + undecided, static_cast<std::size_t>(count));

    ShellRig next;
    next.files = rig.files;
    next.fileSystem = rig.fileSystem;
    next.addFolder("/in");
    ASSERT_TRUE(next.startAndWait());
    ASSERT_TRUE(next.wait([&] { return undecidedRecords(next.files) == 0; }));
    EXPECT_EQ(renamedOnDisk(next.files), static_cast<std::size_t>(count));
    EXPECT_EQ(next.fileSystem->contentsOfDirectory("/in")->size(), static_cast<std::size_t>(count));
    for (const JournalEntry& entry : next.model->journal().entries) {
        EXPECT_TRUE(entry.originalName.starts_with("scan ")) << entry.originalName << " was renamed again";
    }
}

// The program's way out: the event loop ends once the file in progress is done and every entry is stored, and
// the model can then be destroyed.
TEST(Quit, TheApplicationEndsItsEventLoopAfterTheQuitPath) {
    QuitRig rig;
    QTimer::singleShot(0, [&] { quitApplication(rig.model); });
    QTimer::singleShot(100, [&] { rig.extractor->release("b.pdf"); });
    // A guard, should the loop never end.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(rig.storedEntries(), 2u);
    ASSERT_TRUE(rig.model);
    rig.model.reset();
}

} // namespace
} // namespace orrinel
