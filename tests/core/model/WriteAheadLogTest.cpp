#include "core/model/WriteAheadLog.h"

#include "core/model/MemoryFileStorage.h"

#include <gtest/gtest.h>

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
