/*
 * Checks that folder access is opened and closed in the right order around a body of work, and
 * that a stored folder leads back to its path or to an error. The recording access writes starts
 * and stops into the same list as the body's own note, so one comparison covers the whole order.
 * The live access is tried on a real temporary folder, while the fixed one answers from what it
 * was constructed with.
 */
#include "app/shell/FolderAccess.h"

#include "app/shell/RecordingFolderAccess.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrinel {
namespace {

using Lines = std::vector<std::string>;

TEST(LiveFolderAccess, StartsInListOrderRunsTheBodyOnceAndStopsInReverse) {
    struct Case {
        std::string name;
        std::vector<std::filesystem::path> urls;
        std::set<std::filesystem::path> failingStarts;
        Lines expected;
    };
    // A failed start does not end the run: with /b failing, /c is still started, the body runs,
    // and /b gets no stop. Starts and stops pair up by list entry and not by distinct path, so /a
    // listed twice is started and stopped twice.
    const std::vector<Case> cases = {
        {"no folder", {}, {}, {"body"}},
        {"three folders",
         {"/a", "/b", "/c"},
         {},
         {"start /a", "start /b", "start /c", "body", "stop /c", "stop /b", "stop /a"}},
        {"the second start fails",
         {"/a", "/b", "/c"},
         {"/b"},
         {"start /a", "failed start /b", "start /c", "body", "stop /c", "stop /a"}},
        {"a folder listed twice", {"/a", "/a"}, {}, {"start /a", "start /a", "body", "stop /a", "stop /a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFolderAccess access(c.failingStarts);
        // The body's return value comes back through withAccess even when a start failed; failures
        // show only in the recorded lines.
        const int result = access.withAccess(c.urls, [&] {
            access.note("body");
            return 42;
        });
        EXPECT_EQ(result, 42);
        EXPECT_EQ(access.lines(), c.expected);
    }
}

TEST(LiveFolderAccess, ABodyThatFailsStillStopsEveryStartedAccessAndItsErrorPassesUnchanged) {
    RecordingFolderAccess access;
    const Expected<int, std::string> result =
        access.withAccess({"/a", "/b"}, [&]() -> Expected<int, std::string> {
            access.note("body");
            // The failure is an ordinary returned value, not an exception, and withAccess hands it
            // on without wrapping it in an error of its own.
            return unexpected(std::string("engine said no"));
        });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "engine said no");
    EXPECT_EQ(access.lines(), (Lines{"start /a", "start /b", "body", "stop /b", "stop /a"}));
}

TEST(LiveFolderAccess, ResolvesTheBookmarkOfAPickedFolderToThatFolder) {
    testing::TemporaryFolder temporary;
    const std::filesystem::path picked = std::filesystem::path(temporary.path()) / "Scans";
    std::filesystem::create_directory(picked);
    LiveFolderAccess access;
    const auto folder = access.makeFolder(picked, Date(800000000));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "Scans");
    EXPECT_EQ(folder->addedAt, Date(800000000));
    const auto resolved = access.resolve(*folder);
    ASSERT_TRUE(resolved);
    // Compares the folders themselves and not the spelling of their paths. Both must exist for
    // that, so it comes before the removal.
    EXPECT_TRUE(std::filesystem::equivalent(resolved->url, picked));

    // The stored folder stays the same and only the disk changes, so resolving has to look at the
    // disk and report the loss.
    std::filesystem::remove(picked);
    const auto gone = access.resolve(*folder);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, FolderAccess::BookmarkError::Kind::couldNotResolve);
}

TEST(FixedFolderAccess, AnswersWithItsOneFolderOrRefusesEveryResolution) {
    WatchedFolder anyFolder;
    // Arbitrary bytes: the fixed access gives its own path whatever the bookmark holds.
    anyFolder.bookmark = {1, 2, 3};

    FixedFolderAccess granting("/Watched/Downloads", false);
    const auto resolved = granting.resolve(anyFolder);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url, "/Watched/Downloads");
    EXPECT_FALSE(resolved->refreshed);

    FixedFolderAccess refusing("/Watched/Downloads", true);
    const auto refused = refusing.resolve(anyFolder);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FolderAccess::BookmarkError::couldNotResolve("UI test mode"));
    // Refusing is about resolving only: bodies still run.
    int runs = 0;
    // This body returns nothing, so withAccess has to accept void bodies too.
    refusing.withAccess({"/Watched/Downloads"}, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(FixedFolderAccess, MakesAnEnabledFolderThatRenamesExistingFilesWithANewIdEachTime) {
    FixedFolderAccess access("/Watched/Downloads", true);
    const auto first = access.makeFolder("/Watched/Downloads", Date(1000));
    // The trailing slash matters: the filename of such a std::filesystem::path is empty, yet the
    // name must still be "Inbox".
    const auto second = access.makeFolder("/Watched/Inbox/", Date(2000));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "Downloads");
    EXPECT_EQ(first->displayPath, "/Watched/Downloads");
    EXPECT_TRUE(first->bookmark.empty());
    EXPECT_FALSE(first->templateOverride || first->receiptTemplateOverride || first->photoTemplateOverride);
    EXPECT_TRUE(first->isEnabled);
    EXPECT_TRUE(first->renamesExistingFiles);
    EXPECT_EQ(first->addedAt, Date(1000));
    EXPECT_EQ(second->name, "Inbox");
    EXPECT_NE(first->id, second->id);
}

} // namespace
} // namespace orrinel
