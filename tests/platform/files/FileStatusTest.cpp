#include "platform/files/FileStatus.h"

#include "platform/files/Renaming.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

using testing::TemporaryFolder;

TEST(FileStatus, ReportsTypeSizeAndDatesWithoutFollowingLinks) {
    TemporaryFolder folder;
    const std::string file = folder.write("a.pdf", "12345");
    const std::string sub = folder.makeFolder("sub");
    const std::string link = folder / "link.pdf";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string dangling = folder / "dangling";
    ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);

    auto status = fileStatus(file);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, EntryType::regular);
    EXPECT_EQ(status->size, 5);
    ASSERT_TRUE(status->modifiedAtUnix);
    EXPECT_NEAR(*status->modifiedAtUnix, static_cast<double>(std::time(nullptr)), 60);

    EXPECT_EQ(fileStatus(sub)->type, EntryType::directory);
    EXPECT_EQ(fileStatus(link)->type, EntryType::symbolicLink);
    EXPECT_EQ(fileStatus(dangling)->type, EntryType::symbolicLink);
    EXPECT_EQ(fileStatus(folder / "absent").error(),
              std::make_error_condition(std::errc::no_such_file_or_directory));

    EXPECT_TRUE(isSameEntry(file, file));
    EXPECT_FALSE(isSameEntry(file, link));
}

// A write in place that keeps the size and sets the modification date back still moves the change date, for
// the entry by its name and for an open descriptor of it alike.
TEST(FileStatus, TheChangeDateMovesWithEveryWrite) {
    TemporaryFolder folder;
    const std::string file = folder.write("a.pdf", "first");
    auto before = fileStatus(file);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->changedAtUnix);
    auto folderOf = openFolderWithoutFollowing(folder.path());
    ASSERT_TRUE(folderOf);
    auto opened = openFileForReadingAt(*folderOf, "a.pdf");
    ASSERT_TRUE(opened);
    EXPECT_EQ(fileStatusAt(opened->get(), ""), before);

    struct stat original {};
    ASSERT_EQ(::stat(file.c_str(), &original), 0);
    // The clock behind the dates moves in steps of a few milliseconds.
    ::usleep(30'000);
    folder.write("a.pdf", "other");
    const timespec dates[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), dates, 0), 0);

    auto after = fileStatus(file);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->modifiedAtUnix, before->modifiedAtUnix);
    ASSERT_TRUE(after->changedAtUnix);
    EXPECT_GT(*after->changedAtUnix, *before->changedAtUnix);
    EXPECT_EQ(fileStatusAt(opened->get(), ""), after);
}

TEST(FileStatus, IdentifierSurvivesRenamesAndTellsFilesApart) {
    TemporaryFolder folder;
    const std::string first = folder.write("first.pdf");
    const std::string second = folder.write("second.pdf");
    auto before = fileIdentifier(first);
    ASSERT_TRUE(before);
    EXPECT_NE(before, fileIdentifier(second));

    const std::string moved = folder / "renamed.pdf";
    ASSERT_FALSE(renameWithoutReplacing(first, moved));
    EXPECT_EQ(fileIdentifier(moved), before);
    EXPECT_FALSE(fileIdentifier(first));

    // A file made under the old name right after a delete is another file, even if it gets the same inode.
    ASSERT_EQ(::unlink(moved.c_str()), 0);
    const std::string again = folder.write("renamed.pdf");
    EXPECT_NE(fileIdentifier(again), before);
}

TEST(FileStatus, VolumeIdentifierIsSharedWithinAFolderAndKnown) {
    TemporaryFolder folder;
    const std::string a = folder.write("a");
    const std::string b = folder.write("sub/b");
    const std::string volume = volumeIdentifier(a);
    EXPECT_FALSE(volume.empty());
    EXPECT_NE(volume, "unknown-volume");
    EXPECT_EQ(volumeIdentifier(b), volume);
    EXPECT_EQ(volumeIdentifier(folder.path()), volume);
    EXPECT_EQ(volumeIdentifier(a), volume) << "asking again gives the same text";
}

} // namespace
} // namespace orrinel::platform
