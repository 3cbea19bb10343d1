#include "core/model/WriteAheadLog.h"

#include "core/model/MemoryFileStorage.h"
#include "tests/support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel {
namespace {

JournalEntry entryFor(const std::string& from, const std::string& to) {
    return JournalEntry{Uuid::random(), Uuid::random(),     from, to, Date{1000.0}, FileIdentity{"42", "vol"},
                        FileKind::pdf,  NamingBasis::model, 0.9};
}

WriteAheadLog::Intent intentFor(const std::string& from, const std::string& to) {
    return WriteAheadLog::Intent{WriteAheadLog::Change::rename, "/in/" + from, "/in/" + to,
                                 FileIdentity{"42", "vol"}, entryFor(from, to)};
}

std::vector<uint64_t> numbers(const std::vector<WriteAheadLog::Record>& records) {
    std::vector<uint64_t> out;
    for (const auto& record : records) {
        out.push_back(record.number);
    }
    return out;
}

std::shared_ptr<MemoryFileStorage> storageWithLog(std::string text) {
    return std::make_shared<MemoryFileStorage>(
        MemoryFileStorage::Files{{std::string(WriteAheadLog::fileName), std::move(text)}});
}

std::size_t linesAt(const std::vector<testing::RecordingLogSink::Line>& lines, log::Level level,
                    std::string_view containing) {
    return static_cast<std::size_t>(std::ranges::count_if(lines, [&](const auto& line) {
        return line.level == level && line.message.find(containing) != std::string::npos;
    }));
}

const std::string keptName = "journal.unreadable-2026-07-14T08-05-09Z.log";
const StorageError noPermission{"journal.log: Permission denied"};

TEST(WriteAheadLog, RecordsReadBackWithTheirOutcomesAndNumbersGoOnAfterAReopen) {
    auto storage = std::make_shared<MemoryFileStorage>();
    {
        WriteAheadLog log(storage);
        EXPECT_EQ(log.lastNumber(), 0u);
        const auto first = log.begin(intentFor("a.pdf", "A.pdf"));
        ASSERT_TRUE(first);
        log.end(*first, true);
        const auto second = log.begin(intentFor("b.pdf", "B.pdf"));
        ASSERT_TRUE(second);
        log.end(*second, false);
        ASSERT_TRUE(log.begin(intentFor("c.pdf", "C.pdf"))); // killed before its outcome
    }
    WriteAheadLog reopened(storage);
    const auto records = reopened.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(numbers(records), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(records[0].made, true);
    EXPECT_EQ(records[1].made, false);
    EXPECT_EQ(records[2].made, std::nullopt);
    EXPECT_EQ(records[2].intent.from, std::filesystem::path("/in/c.pdf"));
    EXPECT_EQ(records[2].intent.entry->newName, "C.pdf");
    EXPECT_EQ(reopened.lastNumber(), 3u);
    EXPECT_EQ(reopened.begin(intentFor("d.pdf", "D.pdf")), 4u);
}

TEST(WriteAheadLog, NamesThatAreNotUtf8AreKeptByteForByte) {
    auto storage = std::make_shared<MemoryFileStorage>();
    const std::string latin1 = "Rechnung \xE4.pdf"; // ä in Latin-1: no UTF-8
    WriteAheadLog::Intent intent = intentFor(latin1, "Acme.pdf");
    ASSERT_FALSE(intent.entry->isStorable());
    ASSERT_TRUE(WriteAheadLog(storage).begin(intent));
    const auto records = WriteAheadLog(storage).records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].intent.from, std::filesystem::path("/in/" + latin1));
    EXPECT_EQ(records[0].intent.identity, intent.identity);
    // The entry could never be in the journal either; what was renamed is still known.
    EXPECT_EQ(records[0].intent.entry, std::nullopt);
}

TEST(WriteAheadLog, LinesThatAreNoRecordArePassedOver) {
    const std::string good = *WriteAheadLog::intentLine(5, intentFor("a.pdf", "A.pdf"));
    // A line cut short where the machine stopped, and one from elsewhere.
    auto storage = std::make_shared<MemoryFileStorage>(
        MemoryFileStorage::Files{{std::string(WriteAheadLog::fileName),
                                  "{\"n\":3,\"change\":\"ren\n" + good + "[]\n" + good.substr(0, 20)}});
    WriteAheadLog log(storage);
    EXPECT_EQ(numbers(log.records()), (std::vector<uint64_t>{5}));
    EXPECT_EQ(log.begin(intentFor("b.pdf", "B.pdf")), 6u);
}

// A crash can leave the last line cut short, with no newline. The record appended after it must start a line
// of its own, or it would be read as part of the broken line and lost: at the next start after a crash before
// the next save, that rename would have no entry.
TEST(WriteAheadLog, ARecordAppendedAfterALineCutShortIsReadBack) {
    const std::string five = *WriteAheadLog::intentLine(5, intentFor("a.pdf", "A.pdf"));
    const std::string six = *WriteAheadLog::intentLine(6, intentFor("c.pdf", "C.pdf"));
    struct Case {
        std::string name;
        std::string text;
        std::vector<uint64_t> read; // the records read before the append
        bool rewriteRefused;
    };
    const std::vector<Case> cases = {
        {"a record cut short", five + six.substr(0, 40), {5}, false},
        {"a whole record without its newline", five + six.substr(0, six.size() - 1), {5, 6}, false},
        {"an outcome cut short", five + WriteAheadLog::endLine(5, true).substr(0, 9), {5}, false},
        // A disk too full for a new copy of the log still takes a record.
        {"a record cut short, the log not rewritable", five + six.substr(0, 40), {5}, true},
        {"a whole record without its newline, the log not rewritable",
         five + six.substr(0, six.size() - 1),
         {5, 6},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto storage = storageWithLog(c.text);
        if (c.rewriteRefused) {
            storage->setFailWrites(StorageError{"No space left on device"},
                                   MemoryFileStorage::Writes::wholeFiles);
        }
        uint64_t appended = 0;
        {
            WriteAheadLog log(storage);
            EXPECT_EQ(numbers(log.records()), c.read);
            const auto number = log.begin(intentFor("b.pdf", "B.pdf"));
            ASSERT_TRUE(number);
            appended = *number;
            log.end(appended, true);
        }
        WriteAheadLog reopened(storage);
        std::vector<uint64_t> expected = c.read;
        expected.push_back(appended);
        const auto records = reopened.records();
        ASSERT_EQ(numbers(records), expected);
        EXPECT_EQ(records.back().intent.from, std::filesystem::path("/in/b.pdf"));
        EXPECT_EQ(records.back().made, true);
        EXPECT_EQ(reopened.lastNumber(), appended);
    }
}

// Outcomes are found for their own intent whatever the order they were written in; one without an intent is
// passed over.
TEST(WriteAheadLog, OutcomesGoToTheirOwnIntentInAnyOrder) {
    std::string text;
    for (uint64_t n = 1; n <= 4; ++n) {
        text += *WriteAheadLog::intentLine(n, intentFor("f" + std::to_string(n) + ".pdf", "F.pdf"));
    }
    text +=
        WriteAheadLog::endLine(3, false) + WriteAheadLog::endLine(9, true) + WriteAheadLog::endLine(1, true);
    const auto records = WriteAheadLog(storageWithLog(text)).records();
    ASSERT_EQ(numbers(records), (std::vector<uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(records[0].made, true);
    EXPECT_EQ(records[1].made, std::nullopt);
    EXPECT_EQ(records[2].made, false);
    EXPECT_EQ(records[3].made, std::nullopt);
    EXPECT_EQ(records[2].intent.from, std::filesystem::path("/in/f3.pdf"));
}

// A quit while a long log is read at start gives up the reading, which leaves the log and its records as they
// were for the next start.
TEST(WriteAheadLog, AReadingAskedToStopGivesUpAndLeavesTheRecordsAsTheyWere) {
    constexpr uint64_t count = 3000;
    std::string text;
    for (uint64_t n = 1; n <= count; ++n) {
        text += *WriteAheadLog::intentLine(n, intentFor("f" + std::to_string(n) + ".pdf", "F.pdf"));
        text += WriteAheadLog::endLine(n, n % 2 == 0);
    }
    auto storage = storageWithLog(text);
    const WriteAheadLog log(storage);

    std::stop_source quit;
    quit.request_stop();
    EXPECT_EQ(log.records(quit.get_token()), std::nullopt);

    const auto read = log.records(std::stop_source().get_token());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), count);
    EXPECT_EQ(read->back().made, true);
    EXPECT_EQ(log.records(), *read);
    EXPECT_EQ(storage->read(WriteAheadLog::fileName), text);
}
// A log that is there but cannot be read is moved aside, never read as missing and replaced: its records stay
// on the disk under a name of their own (beside one kept earlier), and numbering begins again in a new log.
TEST(WriteAheadLog, AnUnreadableLogIsKeptAsideOnceAndANewOneBegun) {
    testing::ScopedLogRecording logs;
    const std::string crashed = *WriteAheadLog::intentLine(7, intentFor("a.pdf", "A.pdf"));
    auto storage = std::make_shared<MemoryFileStorage>();
    ASSERT_TRUE(storage->write("kept earlier", keptName));
    storage->setUnreadable(std::string(WriteAheadLog::fileName), noPermission, crashed);
    const std::string keptNow = "journal.unreadable-2026-07-14T08-05-09Z-2.log";

    WriteAheadLog log(storage, keptName);
    EXPECT_TRUE(log.isWritable());
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(log.begin(intentFor("b.pdf", "B.pdf")), 1u);
    ASSERT_TRUE(log.forgetThrough(0));
    EXPECT_EQ(storage->fileNames(), (std::vector<std::string>{"journal.log", keptNow, keptName}));
    EXPECT_EQ(storage->read(keptName), "kept earlier");
    storage->setUnreadable(keptNow, std::nullopt);
    EXPECT_EQ(storage->read(keptNow), crashed) << "moved, not copied: its bytes are as they were";
    EXPECT_EQ(numbers(WriteAheadLog(storage).records()), (std::vector<uint64_t>{1}));

    const auto lines = logs.lines();
    EXPECT_EQ(linesAt(lines, log::Level::error, "journal.log could not be read"), 1u);
    EXPECT_EQ(linesAt(lines, log::Level::notice, keptNow), 1u);
}

// Until the unreadable log can be moved, nothing is appended to it or written over it: no rename can be
// recorded, so none may be made. Each begin and each forget tries the move again; the failure is logged once.
TEST(WriteAheadLog, AnUnreadableLogThatCannotBeMovedIsNeverWrittenOver) {
    testing::ScopedLogRecording logs;
    const std::string crashed = *WriteAheadLog::intentLine(7, intentFor("a.pdf", "A.pdf"));
    auto storage = std::make_shared<MemoryFileStorage>();
    storage->setUnreadable(std::string(WriteAheadLog::fileName),
                           StorageError{"journal.log: Input/output error"}, crashed);
    storage->setFailWrites(StorageError{"journal.log: Read-only file system"},
                           MemoryFileStorage::Writes::renames);

    WriteAheadLog log(storage, keptName);
    EXPECT_FALSE(log.isWritable());
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(log.begin(intentFor("b.pdf", "B.pdf")));
        EXPECT_FALSE(log.forgetThrough(0));
        log.end(1, true);
    }
    EXPECT_FALSE(log.isWritable());
    EXPECT_EQ(storage->fileNames(), std::vector<std::string>{"journal.log"});
    EXPECT_EQ(linesAt(logs.lines(), log::Level::error, "could not keep the unreadable journal.log"), 1u);
    // Without a name to keep it under, it stays as it is for good.
    WriteAheadLog unnamed(storage);
    EXPECT_FALSE(unnamed.begin(intentFor("b.pdf", "B.pdf")));
    EXPECT_FALSE(unnamed.forgetThrough(0));

    storage->setFailWrites(std::nullopt);
    ASSERT_TRUE(log.forgetThrough(0));
    EXPECT_TRUE(log.isWritable());
    EXPECT_EQ(log.begin(intentFor("b.pdf", "B.pdf")), 1u);
    storage->setUnreadable(keptName, std::nullopt);
    EXPECT_EQ(storage->read(keptName), crashed);
    EXPECT_EQ(numbers(WriteAheadLog(storage).records()), (std::vector<uint64_t>{1}));
}

// A log that can be replaced through a new file but not added to (mode 0444): a forget rewrites it, yet it
// succeeds, and makes the log writable, only once a record could be appended.
TEST(WriteAheadLog, AForgetSaysItIsWritableOnlyWhenARecordCanBeAppended) {
    auto storage = std::make_shared<MemoryFileStorage>();
    WriteAheadLog log(storage);
    ASSERT_TRUE(log.begin(intentFor("a.pdf", "A.pdf")));
    const StorageError readOnly{"journal.log: Permission denied"};
    storage->setFailWrites(readOnly, MemoryFileStorage::Writes::appends);
    EXPECT_FALSE(log.begin(intentFor("b.pdf", "B.pdf")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto forgotten = log.forgetThrough(1);
        ASSERT_FALSE(forgotten);
        EXPECT_EQ(forgotten.error(), readOnly);
        EXPECT_FALSE(log.isWritable());
    }
    EXPECT_EQ(storage->read(WriteAheadLog::fileName), "") << "the rewrite itself was made";

    storage->setFailWrites(std::nullopt);
    EXPECT_TRUE(log.forgetThrough(1));
    EXPECT_TRUE(log.isWritable());
    EXPECT_EQ(log.begin(intentFor("b.pdf", "B.pdf")), 2u);
}

TEST(WriteAheadLog, AFailedAppendStoresNothingAndARewriteThatWorksMakesItWritableAgain) {
    auto storage = std::make_shared<MemoryFileStorage>();
    WriteAheadLog log(storage);
    ASSERT_TRUE(log.begin(intentFor("a.pdf", "A.pdf")));
    const std::string before = *storage->read(WriteAheadLog::fileName);

    storage->setFailWrites(StorageError{"No space left on device"});
    const auto refused = log.begin(intentFor("b.pdf", "B.pdf"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "No space left on device");
    EXPECT_FALSE(log.isWritable());
    EXPECT_EQ(storage->read(WriteAheadLog::fileName), before);
    EXPECT_EQ(log.lastNumber(), 1u);
    EXPECT_FALSE(log.forgetThrough(1));
    EXPECT_FALSE(log.isWritable());

    storage->setFailWrites(std::nullopt);
    EXPECT_TRUE(log.forgetThrough(1));
    EXPECT_TRUE(log.isWritable());
    EXPECT_EQ(storage->read(WriteAheadLog::fileName), "");
    EXPECT_EQ(log.begin(intentFor("b.pdf", "B.pdf")), 2u);
}

TEST(WriteAheadLog, ForgettingDropsTheCoveredRecordsWithTheirOutcomesAndKeepsTheRest) {
    auto storage = std::make_shared<MemoryFileStorage>();
    WriteAheadLog log(storage);
    for (int i = 0; i < 3; ++i) {
        const auto number = log.begin(intentFor("a.pdf", "A.pdf"));
        ASSERT_TRUE(number);
        log.end(*number, true);
    }
    ASSERT_TRUE(log.forgetThrough(2));
    EXPECT_EQ(numbers(log.records()), (std::vector<uint64_t>{3}));
    const WriteAheadLog reread(storage);
    ASSERT_EQ(numbers(reread.records()), (std::vector<uint64_t>{3}));
    EXPECT_EQ(reread.records()[0].made, true);
    // Numbers never go back, even with every record forgotten.
    ASSERT_TRUE(log.forgetThrough(3));
    EXPECT_EQ(log.begin(intentFor("a.pdf", "A.pdf")), 4u);
}

} // namespace
} // namespace orrinel
