#include "app/views/Banners.h"
#include "core/model/Strings.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace orrinel {
namespace {

using namespace orrinel::testing;
using std::chrono::seconds;

const StorageError diskFull{"No space left on device"};

// A full disk stops renaming before the first rename that could not be recorded; the readiness says why, in
// the words the banner shows, and renaming goes on by itself once a save works again.
TEST(HistoryWrites, AFullDiskMakesRenamingWaitWithItsReasonUntilASaveWorks) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.files->setFailWrites(diskFull);
    ASSERT_TRUE(rig.startAndWait());
    AppModel& model = *rig.model;
    ASSERT_TRUE(rig.wait([&] { return model.readiness() == QueueReadiness::waitingForHistory(); }));
    EXPECT_FALSE(model.historyWritable());
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));
    EXPECT_TRUE(rig.engine->journal().isEmpty());
    EXPECT_EQ(rig.engine->queuedCount(), 1) << "the file waits in the queue";
    const auto banner = Banners::readiness(model.readiness(), 1, "de");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->rows.front().text, Strings::pausedHistoryUnsaved("de"));
    EXPECT_EQ(model.currentPumpInterval(), AppModel::busyPumpInterval) << "tried again at the busy pace";

    // Still full at the next tick: still waiting, and the file was not read again.
    const auto reads = rig.extractor->extracted().size();
    rig.scheduler->advance(seconds(3));
    rig.settle();
    EXPECT_EQ(model.readiness(), QueueReadiness::waitingForHistory());
    EXPECT_EQ(rig.extractor->extracted().size(), reads);

    rig.files->setFailWrites(std::nullopt);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.storedEntries() == 1 && !model.isPumping(); }));
    EXPECT_TRUE(model.historyWritable());
    EXPECT_EQ(model.readiness(), QueueReadiness::run());
    EXPECT_FALSE(rig.fileSystem->exists("/in/a.pdf"));
    EXPECT_TRUE(rig.files->read(WriteAheadLog::fileName).value_or("x").empty())
        << "the saved history covers the log";
}

// A folder where journal.json should be is seen at start: no file is read or renamed until the history can be
// written.
TEST(HistoryWrites, AHistoryThatCannotBeWrittenAtStartHoldsRenamingFromTheStart) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    const StorageError folder{"journal.json: Is a directory"};
    rig.files->setWriteProblem(std::string(JournalStore::fileName), folder);
    rig.files->setFailWrites(folder, MemoryFileStorage::Writes::wholeFiles);
    ASSERT_TRUE(rig.startAndWait());
    rig.settle();
    EXPECT_EQ(rig.model->readiness(), QueueReadiness::waitingForHistory());
    EXPECT_TRUE(rig.extractor->extracted().empty());
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));

    rig.files->setFailWrites(std::nullopt);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.storedEntries() == 1 && !rig.model->isPumping(); }));
    EXPECT_EQ(rig.model->readiness(), QueueReadiness::run());
}

// A log that can be replaced but not added to (mode 0444): every save rewrites it through a new file, yet
// renaming keeps waiting, and no file is read again only for its record to be refused.
TEST(HistoryWrites, ALogThatCanBeRewrittenButNotAddedToKeepsRenamingWaiting) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.files->setFailWrites(StorageError{"journal.log: Permission denied"},
                             MemoryFileStorage::Writes::appends);
    ASSERT_TRUE(rig.startAndWait());
    AppModel& model = *rig.model;
    ASSERT_TRUE(rig.wait([&] { return model.readiness() == QueueReadiness::waitingForHistory(); }));
    ASSERT_TRUE(rig.wait([&] { return !model.isPumping(); }));
    const auto reads = rig.extractor->extracted().size();
    EXPECT_LE(reads, 2u) << "the first file's record was the first refused (the second read ahead of it)";
    for (int tick = 0; tick < 4; ++tick) {
        rig.scheduler->advance(seconds(3));
        rig.settle();
        EXPECT_EQ(model.readiness(), QueueReadiness::waitingForHistory());
    }
    EXPECT_EQ(rig.extractor->extracted().size(), reads);
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));
    EXPECT_TRUE(rig.fileSystem->exists("/in/b.pdf"));

    rig.files->setFailWrites(std::nullopt);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.storedEntries() == 2 && !model.isPumping(); }));
    EXPECT_EQ(model.readiness(), QueueReadiness::run());
}

// A log left by a crashed run that cannot be read, nor moved aside: renaming waits with the history's reason
// from the start and the log is never written over. Once it can be moved its bytes are kept beside it, and
// renaming goes on in a new log.
TEST(HistoryWrites, AnUnreadableLogThatCannotBeKeptAsideHoldsRenamingUntilItIs) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    const std::string crashed = "the records of a crashed run\n";
    rig.files->setUnreadable(std::string(WriteAheadLog::fileName),
                             StorageError{"journal.log: Input/output error"}, crashed);
    rig.files->setFailWrites(StorageError{"journal.log: Input/output error"},
                             MemoryFileStorage::Writes::renames);
    ASSERT_TRUE(rig.startAndWait());
    AppModel& model = *rig.model;
    ASSERT_TRUE(rig.wait([&] { return model.readiness() == QueueReadiness::waitingForHistory(); }));
    for (int tick = 0; tick < 2; ++tick) {
        rig.scheduler->advance(seconds(3));
        rig.settle();
        EXPECT_EQ(model.readiness(), QueueReadiness::waitingForHistory());
    }
    EXPECT_TRUE(rig.extractor->extracted().empty());
    EXPECT_TRUE(rig.fileSystem->exists("/in/a.pdf"));
    rig.files->setUnreadable(std::string(WriteAheadLog::fileName), std::nullopt);
    EXPECT_EQ(rig.files->read(WriteAheadLog::fileName), crashed) << "not written over";
    rig.files->setUnreadable(std::string(WriteAheadLog::fileName),
                             StorageError{"journal.log: Input/output error"}, crashed);

    rig.files->setFailWrites(std::nullopt);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return rig.storedEntries() == 1 && !model.isPumping(); }));
    EXPECT_EQ(model.readiness(), QueueReadiness::run());
    const std::string aside = JournalStore::unreadableFileName(rig.clock->now(), "journal", "log");
    rig.files->setUnreadable(aside, std::nullopt);
    EXPECT_EQ(rig.files->read(aside), crashed);
}

// An undo on a full disk is refused with its reason and leaves the file as it is; renaming waits with it.
TEST(HistoryWrites, AnUndoThatCannotBeRecordedIsRefusedAndRenamingWaits) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    ASSERT_TRUE(rig.startAndWait());
    ASSERT_TRUE(rig.wait([&] { return rig.storedEntries() == 1 && !rig.model->isPumping(); }));
    AppModel& model = *rig.model;
    const JournalEntry entry = model.journal().entries.at(0);

    rig.files->setFailWrites(diskFull);
    bool done = false;
    model.undo(entry, [&] { done = true; });
    ASSERT_TRUE(rig.wait([&] { return done; }));
    EXPECT_EQ(model.rowNotices().at(entry.id), UndoFailure(UndoFailure::historyNotSaved).undoMessage("en"));
    EXPECT_TRUE(rig.fileSystem->exists("/in/" + entry.newName));
    EXPECT_EQ(model.readiness(), QueueReadiness::waitingForHistory());

    rig.files->setFailWrites(std::nullopt);
    rig.scheduler->advance(seconds(3));
    ASSERT_TRUE(rig.wait([&] { return model.readiness() == QueueReadiness::run(); }));
}

// A disk with a few bytes left: records of renames still fit, new copies of the journal and of the record of
// renamed files do not. The program is killed without a save, space is freed, and the next start (with
// other answers from the model) renames none of the files a second time.
TEST(HistoryWrites, RenamesWhoseSaveFailedAreBroughtBackAfterAKillAndNotMadeAgain) {
    ShellRig first;
    first.addFolder("/in");
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        first.seed("/in", name);
    }
    first.files->setFailWrites(diskFull, MemoryFileStorage::Writes::wholeFiles);
    ASSERT_TRUE(first.startAndWait());
    ASSERT_TRUE(first.wait([&] { return first.model->readiness() == QueueReadiness::waitingForHistory(); }));
    ASSERT_TRUE(first.wait([&] { return !first.model->isPumping(); }));
    const RenameJournal renamedBefore = first.engine->journal();
    ASSERT_GE(renamedBefore.count(), 1u) << "the first rename happened before its save failed";
    EXPECT_EQ(first.storedEntries(), 0u) << "no journal reached the disk";
    // Killed: nothing the model would do on its way out reaches the disk.
    first.model.reset();
    first.files->setFailWrites(std::nullopt);

    ShellRig second;
    second.defaults = first.defaults;
    second.store = std::make_shared<OrrinelStore>(second.defaults, "en");
    second.files = first.files;
    second.fileSystem = first.fileSystem;
    second.access->urls = first.access->urls;
    // Its answers differ from the first run's.
    for (int i = 0; i < 5; ++i) {
        std::ignore = second.proposer->propose(NamingRequest{}, {});
    }
    ASSERT_TRUE(second.startAndWait());
    ASSERT_TRUE(second.wait([&] { return second.storedEntries() == 3 && !second.model->isPumping(); }));

    const RenameJournal journal =
        JournalStore(second.files, HistoryLimit::fiveHundred, *second.clock).journal();
    std::map<std::string, int> renamesOf;
    for (const JournalEntry& entry : journal.entries) {
        ++renamesOf[entry.originalName];
        EXPECT_TRUE(second.fileSystem->exists("/in/" + entry.newName)) << entry.newName;
    }
    EXPECT_EQ(renamesOf, (std::map<std::string, int>{{"a.pdf", 1}, {"b.pdf", 1}, {"c.pdf", 1}}));
    for (const JournalEntry& entry : renamedBefore.entries) {
        const auto kept = journal.entry(entry.id);
        ASSERT_TRUE(kept) << entry.originalName << " lost its entry";
        EXPECT_EQ(kept->newName, entry.newName);
    }
    EXPECT_EQ(second.model->readiness(), QueueReadiness::run());
}

} // namespace
} // namespace orrinel
