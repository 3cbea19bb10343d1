#include "app/shell/QuitPath.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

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
