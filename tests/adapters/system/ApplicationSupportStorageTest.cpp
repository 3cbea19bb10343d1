#include "adapters/system/ApplicationSupportStorage.h"

#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

// Root writes to any file whatever its mode. For its lifetime the calling thread gives that power up (and
// takes it back after), so that a file's mode counts as it does for the user; the storage's calls run on that
// thread.
class ModesHold {
public:
    ModesHold() {
        if (::geteuid() != 0) {
            m_holds = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_holds = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_restore = m_holds;
    }
    ~ModesHold() {
        if (m_restore) {
            ::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    ModesHold(const ModesHold&) = delete;
    ModesHold& operator=(const ModesHold&) = delete;

    bool holds() const { return m_holds; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_holds = false;
    bool m_restore = false;
};

TEST(ApplicationSupportStorage, MakesItsFolderUnderTheDataHome) {
    TemporaryFolder root;
    const std::string data = root / "share";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(storage) << storage.error().message();
    EXPECT_EQ(storage->directory(), data + "/org.orrinelproject.Orrinel");
    struct stat status {};
    ASSERT_EQ(::stat(storage->directory().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(ApplicationSupportStorage, OpeningRemovesWhatAnInterruptedWriteLeftAndAppendsStay) {
    TemporaryFolder root;
    const std::string data = root / "share";
    root.write("share/org.orrinelproject.Orrinel/journal.json", "{}");
    root.write("share/org.orrinelproject.Orrinel/journal.json.k3Jd9a",
               ""); // killed between create and rename
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(storage) << storage.error().message();
    EXPECT_FALSE(std::filesystem::exists(storage->directory() + "/journal.json.k3Jd9a"));
    EXPECT_EQ(storage->read("journal.json"), "{}");

    ASSERT_TRUE(storage->append("a\n", "journal.log"));
    ASSERT_TRUE(storage->append("b\n", "journal.log"));
    EXPECT_EQ(storage->read("journal.log"), "a\nb\n");
    root.makeFolder("share/org.orrinelproject.Orrinel/renamed.json");
    EXPECT_FALSE(storage->append("c\n", "renamed.json"));
}

TEST(ApplicationSupportStorage, CreationFailureIsTheSystemsError) {
    TemporaryFolder root;
    root.write("share", "a file where the data home should be");
    const std::string data = root / "share";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(storage);
    EXPECT_EQ(storage.error(), std::make_error_condition(std::errc::not_a_directory));
}

TEST(ApplicationSupportStorage, ReadsWritesAndRemovesWholeFiles) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root.path());
    EXPECT_EQ(storage.read("journal.json"), std::nullopt);
    EXPECT_TRUE(storage.remove("journal.json")) << "removing a missing name does nothing";

    ASSERT_TRUE(storage.write("{\"entries\":[]}", "journal.json"));
    EXPECT_EQ(storage.read("journal.json"), "{\"entries\":[]}");
    ASSERT_TRUE(storage.write("{}", "journal.json"));
    EXPECT_EQ(storage.read("journal.json"), "{}");
    EXPECT_EQ(TemporaryFolder::read(root / "journal.json"), "{}");

    ASSERT_TRUE(storage.remove("journal.json"));
    EXPECT_EQ(storage.read("journal.json"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(root / "journal.json"));
}

TEST(ApplicationSupportStorage, FailuresCarryTheSystemsDescription) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root / "gone");
    auto written = storage.write("x", "journal.json");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().description, "journal.json: No such file or directory");

    // A folder under the name cannot be removed as a file while it holds something.
    root.write("busy/inside");
    ApplicationSupportStorage present(root.path());
    auto removed = present.remove("busy");
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.error().description.find("busy: "), std::string::npos);
}

TEST(ApplicationSupportStorage, AJournalThatIsAFolderIsLoggedWhenTheStoreStarts) {
    testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder / "journal.json");
    auto storage = std::make_shared<ApplicationSupportStorage>(folder.path());
    EXPECT_TRUE(storage->writeProblem("journal.json"));
    EXPECT_FALSE(storage->writeProblem("renamed.json"));

    testing::ScopedLogRecording log;
    const FixedClock clock(Date{0});
    const JournalStore store(storage, HistoryLimit::hundred, clock);
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.level == log::Level::error &&
               line.message.find("journal.json cannot be written") != std::string::npos;
    }));
}

// Nothing under the name reads as none; what is there and cannot be read is an error, never taken for a
// missing file; a pipe is not opened, so that the read never waits for a writer.
TEST(ApplicationSupportStorage, ReadIfPresentTellsAMissingFileFromOneThatCannotBeRead) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root.path());
    root.write("journal.log", "records\n");
    root.makeFolder("folder.log");
    ASSERT_EQ(::mkfifo((root / "pipe.log").c_str(), 0600), 0);

    const auto missing = storage.readIfPresent("missing.log");
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, std::nullopt);
    const auto present = storage.readIfPresent("journal.log");
    ASSERT_TRUE(present);
    EXPECT_EQ(*present, "records\n");
    for (const char* name : {"folder.log", "pipe.log"}) {
        SCOPED_TRACE(name);
        const auto unreadable = storage.readIfPresent(name);
        ASSERT_FALSE(unreadable);
        EXPECT_EQ(unreadable.error().description.rfind(std::string(name) + ": ", 0), 0u);
    }
}

// A rename never replaces what is under the new name.
TEST(ApplicationSupportStorage, RenameMovesAnythingButNeverOntoAnotherEntry) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root.path());
    root.makeFolder("journal.log");
    root.write("taken.log", "kept");
    EXPECT_FALSE(storage.rename("journal.log", "taken.log"));
    EXPECT_EQ(TemporaryFolder::read(root / "taken.log"), "kept");
    ASSERT_TRUE(storage.rename("journal.log", "aside.log"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "aside.log"));
    EXPECT_FALSE(std::filesystem::exists(root / "journal.log"));
}

// A folder where the log should be: kept aside at start, and a new log takes its place.
TEST(ApplicationSupportStorage, ALogThatIsAFolderIsKeptAsideAndANewOneBegun) {
    TemporaryFolder root;
    root.write("journal.log/inside", "a crashed run's records");
    auto storage = std::make_shared<ApplicationSupportStorage>(root.path());
    const FixedClock clock(*makeDate(2026, 7, 14, 8, 5, 9, "UTC"));
    JournalStore store(storage, HistoryLimit::hundred, clock);
    EXPECT_FALSE(store.writeProblem());
    const auto number = store.log()->begin(WriteAheadLog::Intent{
        WriteAheadLog::Change::rename, "/in/a.pdf", "/in/b.pdf", FileIdentity{"1", "vol"}, {}});
    ASSERT_TRUE(number);
    EXPECT_EQ(*number, 1u);
    EXPECT_EQ(TemporaryFolder::read(root / "journal.unreadable-2026-07-14T08-05-09Z.log/inside"),
              "a crashed run's records");
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "journal.log"));
}

// A log of mode 0444 is replaced whole through a new file, but cannot be added to: a save that rewrites it
// does not let renaming go on, as the next record could not be written.
TEST(ApplicationSupportStorage, ASaveDoesNotCallALogThatCannotBeAddedToWritable) {
    TemporaryFolder root;
    root.write("journal.log", "");
    ASSERT_EQ(::chmod((root / "journal.log").c_str(), 0444), 0);
    auto storage = std::make_shared<ApplicationSupportStorage>(root.path());
    const FixedClock clock(Date{0});
    JournalStore store(storage, HistoryLimit::hundred, clock);
    const ModesHold modes;
    if (!modes.holds()) {
        GTEST_SKIP() << "this root cannot give up writing to read-only files";
    }
    RenamedFiles renamed;
    renamed.insert(FileIdentity{"1", "vol"});
    const RenameJournal journal(HistoryLimit::hundred, {});
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(store.save(journal, renamed, 0));
        EXPECT_FALSE(store.log()->isWritable());
    }
    EXPECT_TRUE(std::filesystem::exists(root / "journal.json")) << "the journal itself was written";

    ASSERT_EQ(::chmod((root / "journal.log").c_str(), 0600), 0);
    EXPECT_TRUE(store.save(journal, renamed, 0));
    EXPECT_TRUE(store.log()->isWritable());
}

} // namespace
} // namespace orrinel
