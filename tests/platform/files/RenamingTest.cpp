#include "platform/files/Renaming.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

using testing::TemporaryFolder;

TEST(Renaming, MovesToAFreeName) {
    TemporaryFolder folder;
    const std::string from = folder.write("scan.pdf", "mine");
    ASSERT_FALSE(renameWithoutReplacing(from, folder / "Invoice.pdf"));
    EXPECT_EQ(TemporaryFolder::read(folder / "Invoice.pdf"), "mine");
    EXPECT_EQ(::access(from.c_str(), F_OK), -1);
}

TEST(Renaming, NeverReplacesATargetThatAppearedJustBefore) {
    TemporaryFolder folder;
    const std::string from = folder.write("scan.pdf", "mine");
    // Another program takes the name between our listing and our move.
    const std::string target = folder.write("Invoice.pdf", "theirs");
    EXPECT_EQ(renameWithoutReplacing(from, target), std::make_error_condition(std::errc::file_exists));
    EXPECT_EQ(TemporaryFolder::read(target), "theirs");
    EXPECT_EQ(TemporaryFolder::read(from), "mine");
}

TEST(Renaming, AMissingSourceIsNoSuchFile) {
    TemporaryFolder folder;
    EXPECT_EQ(renameWithoutReplacing(folder / "gone.pdf", folder / "new.pdf"),
              std::make_error_condition(std::errc::no_such_file_or_directory));
}

TEST(Renaming, WithinAnOpenFolderNeverLeavesIt) {
    TemporaryFolder temp;
    temp.write("in/sub/scan.pdf", "mine");
    temp.write("outside/scan.pdf", "theirs");
    ASSERT_EQ(::symlink((temp / "outside").c_str(), (temp / "in/link").c_str()), 0);
    auto folder = openFolderWithoutFollowing(temp / "in");
    ASSERT_TRUE(folder);

    auto sub = openFolderBelow(*folder, "sub");
    ASSERT_TRUE(sub);
    EXPECT_FALSE(renameWithoutReplacingAt(*sub, "scan.pdf", "Invoice.pdf"));
    EXPECT_EQ(TemporaryFolder::read(temp / "in/sub/Invoice.pdf"), "mine");
    temp.write("in/sub/taken.pdf", "other");
    EXPECT_EQ(renameWithoutReplacingAt(*sub, "Invoice.pdf", "taken.pdf"), std::errc::file_exists);
    EXPECT_EQ(renameWithoutReplacingAt(*sub, "Invoice.pdf", "../Invoice.pdf"), std::errc::invalid_argument);

    // Links are never entered, nor is the folder climbed out of.
    for (const char* relative : {"link", "sub/../link", "..", "sub/../../outside"}) {
        SCOPED_TRACE(relative);
        EXPECT_FALSE(openFolderBelow(*folder, relative));
    }
    EXPECT_FALSE(openFolderWithoutFollowing(temp / "in/link"));
    EXPECT_TRUE(openFolderBelow(*folder, ""));
    EXPECT_EQ(TemporaryFolder::read(temp / "outside/scan.pdf"), "theirs");
}

// What a reader opens is the plain file under the name, never what a link there points at, and a pipe put
// under the name does not hold the opening.
TEST(Renaming, OpensOnlyAPlainFileInAnOpenFolderForReading) {
    TemporaryFolder temp;
    temp.write("in/scan.pdf", "mine");
    temp.write("outside/secret.pdf", "theirs");
    temp.makeFolder("in/sub");
    ASSERT_EQ(::symlink((temp / "outside/secret.pdf").c_str(), (temp / "in/link.pdf").c_str()), 0);
    ASSERT_EQ(::mkfifo((temp / "in/pipe.pdf").c_str(), 0600), 0);
    auto folder = openFolderWithoutFollowing(temp / "in");
    ASSERT_TRUE(folder);

    auto file = openFileForReadingAt(*folder, "scan.pdf");
    ASSERT_TRUE(file);
    char bytes[16] = {};
    EXPECT_EQ(::read(file->get(), bytes, sizeof bytes), 4);
    EXPECT_EQ(std::string(bytes), "mine");

    struct Case {
        const char* name;
        std::errc error;
    };
    const Case cases[] = {
        {"link.pdf", std::errc::too_many_symbolic_link_levels},
        {"pipe.pdf", std::errc::invalid_argument},
        {"sub", std::errc::invalid_argument},
        {"gone.pdf", std::errc::no_such_file_or_directory},
        {"sub/../scan.pdf", std::errc::invalid_argument},
        {"", std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refused = openFileForReadingAt(*folder, c.name);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), std::make_error_condition(c.error));
    }
}

} // namespace
} // namespace orrinel::platform
