#include "core/model/JournalStore.h"

#include "core/model/FixedClock.h"
#include "core/model/MemoryFileStorage.h"
#include "tests/support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orrinel {
namespace {

const FixedClock clock(*makeDate(2026, 7, 14, 8, 5, 9, "UTC"));

JournalEntry entryNumber(int n) {
    return JournalEntry{Uuid::random(),
                        Uuid::random(),
                        "Scan " + std::to_string(n) + ".pdf",
                        "Name " + std::to_string(n) + ".pdf",
                        Date{1000.0 + n},
                        FileIdentity{std::to_string(n), "vol"},
                        FileKind::pdf,
                        NamingBasis::metadata,
                        0.5};
}

RenameJournal journalOf(int count, HistoryLimit limit) {
    RenameJournal journal;
    journal.limit = limit;
    for (int i = count; i >= 1; --i) {
        journal.entries.push_back(entryNumber(i));
    }
    return journal;
}

std::shared_ptr<MemoryFileStorage> storageHolding(const RenameJournal& journal) {
    return std::make_shared<MemoryFileStorage>(
        MemoryFileStorage::Files{{"journal.json", *journal.toJsonText()}});
}

TEST(JournalStore, NoFileGivesAnEmptyJournalWithTheGivenLimit) {
    auto storage = std::make_shared<MemoryFileStorage>();
    JournalStore store(storage, HistoryLimit::twoHundred, clock);
    EXPECT_EQ(store.journal(), RenameJournal(HistoryLimit::twoHundred, {}));
    EXPECT_TRUE(storage->fileNames().empty());
}

TEST(JournalStore, LoadTrimsToTheGivenLimitNotTheStoredOne) {
    const RenameJournal stored = journalOf(300, HistoryLimit::hundred);
    {
        auto storage = storageHolding(stored);
        JournalStore store(storage, HistoryLimit::hundred, clock);
        EXPECT_EQ(store.journal().limit, HistoryLimit::hundred);
        EXPECT_EQ(store.journal().entries,
                  std::vector<JournalEntry>(stored.entries.begin(), stored.entries.begin() + 100));
        EXPECT_EQ(storage->read("journal.json"),
                  stored.toJsonText()); // nothing written at construction
    }
    JournalStore all(storageHolding(stored), HistoryLimit::fiveHundred, clock);
    EXPECT_EQ(all.journal().entries, stored.entries);
    EXPECT_EQ(all.journal().limit, HistoryLimit::fiveHundred);
}

TEST(JournalStore, LimitNoneKeepsTheFileUntilTheNextSave) {
    auto storage = storageHolding(journalOf(3, HistoryLimit::hundred));
    JournalStore store(storage, HistoryLimit::none, clock);
    EXPECT_TRUE(store.journal().isEmpty());
    EXPECT_TRUE(storage->read("journal.json"));
    store.setLimit(HistoryLimit::none);
    EXPECT_FALSE(storage->read("journal.json"));
    EXPECT_TRUE(JournalStore(storage, HistoryLimit::hundred, clock).journal().isEmpty());
}

TEST(JournalStore, SaveWritesWholeOrDeletesAndCachesUntrimmed) {
    auto storage = std::make_shared<MemoryFileStorage>();
    JournalStore store(storage, HistoryLimit::hundred, clock);
    const RenameJournal overfull = journalOf(120, HistoryLimit::hundred);
    store.save(overfull);
    EXPECT_EQ(store.journal(), overfull);
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json")), overfull);
    EXPECT_EQ(JournalStore(storage, HistoryLimit::fiveHundred, clock).journal().count(), 120u);

    store.save(RenameJournal(HistoryLimit::none, {}));
    EXPECT_EQ(storage->fileNames(), std::vector<std::string>{});
}

TEST(JournalStore, FailedWriteKeepsTheOldFileAndTheNextSaveWrites) {
    const RenameJournal old = journalOf(2, HistoryLimit::hundred);
    auto storage = storageHolding(old);
    JournalStore store(storage, HistoryLimit::hundred, clock);
    const RenameJournal newer = journalOf(3, HistoryLimit::hundred);
    storage->setFailNextWrite(StorageError{"disk full"});
    store.save(newer);
    EXPECT_EQ(store.journal(), newer);
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json")), old);
    store.save(newer);
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json")), newer);
}

TEST(JournalStore, SetLimitTrimsAndWritesWithTheNewLimit) {
    auto storage = storageHolding(journalOf(150, HistoryLimit::fiveHundred));
    JournalStore store(storage, HistoryLimit::fiveHundred, clock);
    store.setLimit(HistoryLimit::twoHundred);
    auto written = RenameJournal::fromJsonText(*storage->read("journal.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->count(), 150u);
    EXPECT_EQ(written->limit, HistoryLimit::twoHundred);

    store.setLimit(HistoryLimit::hundred);
    written = RenameJournal::fromJsonText(*storage->read("journal.json"));
    EXPECT_EQ(written->count(), 100u);
    EXPECT_EQ(written->entries, store.journal().entries);
}

TEST(JournalStore, UnreadableFileIsKeptBesideItselfBeforeTheFirstSave) {
    testing::ScopedLogRecording logs;
    // One entry of an unknown kind makes the whole file unreadable.
    std::string text = *journalOf(5, HistoryLimit::hundred).toJsonText();
    text.replace(text.find("\"pdf\""), 5, "\"book\"");
    auto storage = std::make_shared<MemoryFileStorage>(MemoryFileStorage::Files{{"journal.json", text}});
    JournalStore store(storage, HistoryLimit::hundred, clock);
    EXPECT_TRUE(store.journal().isEmpty());
    EXPECT_EQ(storage->fileNames(), std::vector<std::string>{"journal.json"});

    const std::string aside = "journal.unreadable-2026-07-14T08-05-09Z.json";
    EXPECT_EQ(JournalStore::unreadableFileName(clock.now()), aside);
    const RenameJournal fresh = journalOf(1, HistoryLimit::hundred);
    store.save(fresh);
    EXPECT_EQ(storage->read(aside), text);
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json")), fresh);
    const auto lines = logs.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return line.level == log::Level::notice && line.message.find(aside) != std::string::npos;
    }));

    // Kept once: the next save only replaces the journal.
    store.save(journalOf(2, HistoryLimit::hundred));
    EXPECT_EQ(storage->fileNames(), (std::vector<std::string>{"journal.json", aside}));
}

TEST(JournalStore, UnreadableFileIsKeptEvenWhenHistoryIsSwitchedOff) {
    auto storage = std::make_shared<MemoryFileStorage>(
        MemoryFileStorage::Files{{"journal.json", "{\"entries\":[{}],\"limit\":100}"},
                                 {"journal.unreadable-2026-07-14T08-05-09Z.json", "earlier"}});
    JournalStore store(storage, HistoryLimit::hundred, clock);
    store.setLimit(HistoryLimit::none);
    EXPECT_FALSE(storage->read("journal.json"));
    EXPECT_EQ(storage->read("journal.unreadable-2026-07-14T08-05-09Z.json"), "earlier");
    EXPECT_EQ(storage->read("journal.unreadable-2026-07-14T08-05-09Z-2.json"),
              "{\"entries\":[{}],\"limit\":100}");
}

TEST(JournalStore, UnreadableFileStaysWhileItCannotBeKept) {
    auto storage =
        std::make_shared<MemoryFileStorage>(MemoryFileStorage::Files{{"journal.json", "not json"}});
    JournalStore store(storage, HistoryLimit::hundred, clock);
    storage->setFailNextWrite(StorageError{"disk full"});
    const RenameJournal fresh = journalOf(1, HistoryLimit::hundred);
    store.save(fresh);
    EXPECT_EQ(store.journal(), fresh);
    EXPECT_EQ(storage->fileNames(), std::vector<std::string>{"journal.json"});
    EXPECT_EQ(storage->read("journal.json"), "not json");

    store.save(fresh);
    EXPECT_EQ(storage->read("journal.unreadable-2026-07-14T08-05-09Z.json"), "not json");
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json")), fresh);
}

TEST(JournalStore, TheRecordOfRenamedFilesIsSavedBesideTheJournalWhateverTheLimit) {
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"1", "vol"});
    renamed.insert(FileIdentity{"2", "vol"});
    for (const HistoryLimit limit : {HistoryLimit::hundred, HistoryLimit::none}) {
        SCOPED_TRACE(std::string(limit.rawValue() == 0 ? "history off" : "history on"));
        auto storage = std::make_shared<MemoryFileStorage>();
        {
            JournalStore store(storage, limit, clock);
            RenameJournal journal(limit, {});
            journal.record(entryNumber(1));
            store.save(journal, renamed);
        }
        // Its own file: the journal's format is the same as before.
        ASSERT_TRUE(storage->read("renamed.json"));
        if (limit == HistoryLimit::none) {
            EXPECT_FALSE(storage->read("journal.json"));
        } else {
            const auto journal = json::parse(*storage->read("journal.json"));
            ASSERT_TRUE(journal);
            EXPECT_EQ(journal->size(), 2u); // "entries" and "limit" only
        }
        const JournalStore reopened(storage, limit, clock);
        EXPECT_EQ(reopened.renamedFiles(), renamed);
    }
}

// The record is written after every rename and grows to tens of thousands of identities: a save that leaves
// it as it is on disk (an undo, a change of settings) writes the journal alone. A failed write is made again.
TEST(JournalStore, TheRecordIsWrittenOnlyWhenItDiffersFromWhatIsOnDisk) {
    auto storage = std::make_shared<MemoryFileStorage>();
    testing::ScopedLogRecording log;
    JournalStore store(storage, HistoryLimit::hundred, clock);
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"1", "vol"});
    RenameJournal journal(HistoryLimit::hundred, {});
    journal.record(entryNumber(1));
    store.save(journal, renamed);
    ASSERT_TRUE(storage->read("renamed.json"));

    ASSERT_TRUE(storage->remove("renamed.json"));
    journal.record(entryNumber(2));
    store.save(journal, renamed);
    EXPECT_FALSE(storage->read("renamed.json")) << "the same record is not written again";
    EXPECT_EQ(RenameJournal::fromJsonText(*storage->read("journal.json"))->count(), 2u);

    renamed.insert(FileIdentity{"2", "vol"});
    storage->setFailNextWrite(StorageError{"disk full"});
    store.save(journal, renamed);
    EXPECT_FALSE(storage->read("renamed.json"));
    store.save(journal, renamed);
    ASSERT_TRUE(storage->read("renamed.json")) << "written again after its write failed";
    EXPECT_EQ(RenamedFiles::fromJsonText(*storage->read("renamed.json")), renamed);
}

TEST(JournalStore, AnUnreadableRecordOfRenamedFilesStartsEmptyAndIsKeptAsideBeforeTheFirstSave) {
    auto storage = std::make_shared<MemoryFileStorage>(MemoryFileStorage::Files{{"renamed.json", "[1,2"}});
    testing::ScopedLogRecording log;
    JournalStore store(storage, HistoryLimit::hundred, clock);
    EXPECT_EQ(store.renamedFiles().count(), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
    const std::string aside = "renamed.unreadable-2026-07-14T08-05-09Z.json";
    EXPECT_EQ(JournalStore::unreadableFileName(clock.now(), "renamed"), aside);

    // While the copy cannot be made, the file stays as it is and the save says it did not reach the disk.
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"7", "vol"});
    storage->setFailNextWrite(StorageError{"No space left on device"});
    EXPECT_FALSE(store.save(RenameJournal(HistoryLimit::hundred, {}), renamed));
    EXPECT_EQ(storage->read("renamed.json"), "[1,2");
    EXPECT_EQ(storage->read(aside), std::nullopt);

    EXPECT_TRUE(store.save(RenameJournal(HistoryLimit::hundred, {}), renamed));
    EXPECT_EQ(storage->read(aside), "[1,2");
    EXPECT_EQ(storage->read("renamed.json"), renamed.toJsonText());
}

TEST(JournalStore, ASaveSaysWhetherItReachedTheDiskAndOnlyThenLetsTheLogForget) {
    auto storage = std::make_shared<MemoryFileStorage>();
    JournalStore store(storage, HistoryLimit::hundred, clock);
    const WriteAheadLog::Intent intent{WriteAheadLog::Change::rename, "/in/a.pdf", "/in/b.pdf",
                                       FileIdentity{"1", "vol"}, entryNumber(1)};
    ASSERT_TRUE(store.log()->begin(intent));
    ASSERT_TRUE(store.log()->begin(intent));
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"1", "vol"});

    struct Case {
        std::string name;
        std::function<void()> breakDisk;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"the disk is full", [&] { storage->setFailWrites(StorageError{"No space left on device"}); }, false},
        {"everything can be written", [&] { storage->setFailWrites(std::nullopt); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakDisk();
        EXPECT_EQ(store.save(journalOf(1, HistoryLimit::hundred), renamed, 1), c.saved);
        // The log forgets the covered record only after a save that reached the disk.
        std::vector<uint64_t> kept;
        for (const auto& record : WriteAheadLog(storage).records()) {
            kept.push_back(record.number);
        }
        const std::vector<uint64_t> expected =
            c.saved ? std::vector<uint64_t>{2} : std::vector<uint64_t>{1, 2};
        EXPECT_EQ(kept, expected);
    }
    // With the limit none no journal is kept; the record alone decides.
    EXPECT_TRUE(store.save(journalOf(1, HistoryLimit::none), renamed, 2));
    EXPECT_TRUE(WriteAheadLog(storage).records().empty());
}

TEST(JournalStore, AFileThatCannotBeWrittenIsLoggedAtStart) {
    auto storage = std::make_shared<MemoryFileStorage>();
    storage->setWriteProblem("journal.json", StorageError{"journal.json: Is a directory"});
    testing::ScopedLogRecording log;
    const JournalStore store(storage, HistoryLimit::hundred, clock);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().level, log::Level::error);
    EXPECT_NE(lines.front().message.find("journal.json cannot be written"), std::string::npos);
    EXPECT_NE(lines.front().message.find("Is a directory"), std::string::npos);
    // Renaming waits for it; nothing is renamed unremembered.
    EXPECT_NE(lines.front().message.find("renaming waits until the history can be written"),
              std::string::npos);
    EXPECT_EQ(lines.front().message.find("will not be remembered"), std::string::npos);
}

// A log that cannot be read is kept beside itself under the date of the failed read, like the journal; while
// it cannot be moved, the store says the history cannot be written and no save lets renaming go on.
TEST(JournalStore, AnUnreadableLogIsKeptAsideUnderTheDateAndHoldsSavesWhileItCannotBe) {
    const std::string aside = "journal.unreadable-2026-07-14T08-05-09Z.log";
    EXPECT_EQ(JournalStore::unreadableFileName(clock.now(), "journal", "log"), aside);
    auto storage = std::make_shared<MemoryFileStorage>();
    storage->setUnreadable("journal.log", StorageError{"journal.log: Is a directory"}, "records");
    storage->setFailWrites(StorageError{"journal.log: Device or resource busy"},
                           MemoryFileStorage::Writes::renames);
    JournalStore store(storage, HistoryLimit::hundred, clock);
    EXPECT_TRUE(store.writeProblem());
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"1", "vol"});
    EXPECT_FALSE(store.save(journalOf(1, HistoryLimit::hundred), renamed, 0));
    EXPECT_FALSE(storage->read(aside));

    storage->setFailWrites(std::nullopt);
    EXPECT_TRUE(store.save(journalOf(1, HistoryLimit::hundred), renamed, 0));
    EXPECT_FALSE(store.writeProblem());
    storage->setUnreadable(aside, std::nullopt);
    EXPECT_EQ(storage->read(aside), "records");
    EXPECT_EQ(storage->read("journal.log"), "");
}

} // namespace
} // namespace orrinel
