#include "platform/files/AtomicFile.h"

#include "platform/files/ChunkedReader.h"
#include "platform/files/DirectoryListing.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orrinel::platform {
namespace {

using testing::TemporaryFolder;

TEST(AtomicFile, WritesANewFileAndReplacesItWithoutLeftovers) {
    TemporaryFolder folder;
    const std::string file = folder / "journal.json";
    ASSERT_FALSE(writeFileAtomically(file, "first"));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    ::chmod(file.c_str(), 0640);
    ASSERT_FALSE(writeFileAtomically(file, std::string(100000, 'x')));
    std::string bytes;
    ASSERT_FALSE(readWholeFile(file, bytes));
    EXPECT_EQ(bytes, std::string(100000, 'x'));
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "a replaced file keeps its mode";

    auto names = listDirectory(folder.path());
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"journal.json"}) << "no temporary file is left behind";
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAlone) {
    TemporaryFolder folder;
    const std::string file = folder.write("journal.json", "old");
    // A folder in the way of the final rename makes the write fail after the temporary file was made.
    const std::string blocked = folder.makeFolder("blocked");
    folder.write("blocked/inside", "x");
    EXPECT_TRUE(writeFileAtomically(blocked, "new"));
    EXPECT_EQ(TemporaryFolder::read(file), "old");
    auto names = listDirectory(folder.path());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 2u) << "the temporary file is removed after a failure";

    EXPECT_EQ(writeFileAtomically(folder / "missing/journal.json", "x"),
              std::make_error_condition(std::errc::no_such_file_or_directory));
}

TEST(AtomicFile, ReadingAndRemovingMissingFiles) {
    TemporaryFolder folder;
    std::string bytes;
    EXPECT_EQ(readWholeFile(folder / "absent", bytes),
              std::make_error_condition(std::errc::no_such_file_or_directory));
    EXPECT_FALSE(removeFileIfPresent(folder / "absent"));
    const std::string file = folder.write("present");
    EXPECT_FALSE(removeFileIfPresent(file));
    EXPECT_EQ(::access(file.c_str(), F_OK), -1);
}

// Both appends, the one that waits for the disk and the one that leaves the flush to the next.
const std::vector<std::pair<const char*, std::error_code (*)(const std::string&, std::string_view)>> appends{
    {"appendDurably", &appendDurably}, {"appendWithoutFlush", &appendWithoutFlush}};

TEST(AtomicFile, AppendsAddToTheEndAndAFolderUnderTheNameIsRefused) {
    for (const auto& [name, append] : appends) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string file = folder / "journal.log";
        ASSERT_FALSE(append(file, "one\n"));
        ASSERT_FALSE(append(file, "two\n"));
        EXPECT_EQ(TemporaryFolder::read(file), "one\ntwo\n");
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        folder.makeFolder("taken.log");
        EXPECT_EQ(append(folder / "taken.log", "x"), std::errc::is_a_directory);
    }
}

// The end of the disk, as a file-size limit gives it: the write stops part way and fails at the next byte.
TEST(AtomicFile, AnAppendCutShortByAFullDiskLeavesTheFileAsItWas) {
    for (const auto& [name, append] : appends) {
        SCOPED_TRACE(name);
        TemporaryFolder folder;
        const std::string file = folder.write("journal.log", std::string(1000, 'a'));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1500, 1500};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::error_code failure = append(file, std::string(1000, 'b'));
            ::_exit(failure == std::errc::file_too_large ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the append did not fail as the disk ran out";
        EXPECT_EQ(TemporaryFolder::read(file), std::string(1000, 'a'));
    }
}

TEST(AtomicFile, LeftoversOfInterruptedWritesAreRemovedAndNothingElse) {
    TemporaryFolder folder;
    for (const char* name : {"journal.json.Ab12Cd", "renamed.json.XXXXXX", "journal.log.q9W8e7",
                             "journal.json", "journal.json.bak", "notes.txt.Ab12Cd", "journal.json.Ab12C",
                             "journal.json.Ab-2Cd", "journal.unreadable-2026-07-14T08-05-09Z.json"}) {
        folder.write(name, "");
    }
    folder.makeFolder("renamed.json.Zz99Yy");
    auto removed = removeAtomicWriteLeftovers(folder.path());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed,
              (std::vector<std::string>{"journal.json.Ab12Cd", "journal.log.q9W8e7", "renamed.json.XXXXXX"}));
    auto names = listDirectory(folder.path());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names,
              (std::vector<std::string>{"journal.json", "journal.json.Ab-2Cd", "journal.json.Ab12C",
                                        "journal.json.bak", "journal.unreadable-2026-07-14T08-05-09Z.json",
                                        "notes.txt.Ab12Cd", "renamed.json.Zz99Yy"}));
}

TEST(ChunkedReader, HandsOverTheFileInPiecesOfTheGivenSize) {
    TemporaryFolder folder;
    const std::string file = folder.write("data.bin", "abcdefghij");
    std::vector<std::string> pieces;
    ASSERT_FALSE(readInChunks(
        file, [&](std::string_view piece) { pieces.emplace_back(piece); }, 3));
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "ghi", "j"}));

    pieces.clear();
    const std::string empty = folder.write("empty", "");
    ASSERT_FALSE(readInChunks(empty, [&](std::string_view piece) { pieces.emplace_back(piece); }));
    EXPECT_TRUE(pieces.empty());

    EXPECT_EQ(readInChunks(folder.path(), [](std::string_view) {}),
              std::make_error_condition(std::errc::is_a_directory));
}

TEST(DirectoryListing, GivesDirectEntriesWithHiddenOnesAndNoDots) {
    TemporaryFolder folder;
    folder.write("a.pdf");
    folder.write(".hidden");
    folder.write("sub/deep.txt");
    auto names = listDirectory(folder.path());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a.pdf", "sub"}));
    EXPECT_FALSE(listDirectory(folder / "absent"));
}

} // namespace
} // namespace orrinel::platform
