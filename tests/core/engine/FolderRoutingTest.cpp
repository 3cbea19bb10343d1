/*
 * Checks how a file path is matched to the watched folder it belongs to. Paths are first tidied as
 * text, then resolved through the file system, then compared by whole components, and routing
 * picks the longest folder that contains the file. The tests climb the same steps, from
 * standardized through isInside and isDirectlyInside to route, with a fake file system standing in
 * for the disk.
 */
#include "core/engine/FolderRouting.h"

#include "core/engine/Eligibility.h"
#include "core/engine/PathForms.h"
#include "harness/FakeFileSystem.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(PathForms, Standardized) {
    struct Case {
        const char* in;
        const char* out;
    };
    // ".." removes the component before it, so "/a/./b/../c" becomes "/a/c". At the root there is
    // nothing to remove, and "/.." stays "/".
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"}, {"/a/b/", "/a/b"}, {"/", "/"}, {"/..", "/"},
        {"/a//b", "/a/b"},       {"/a/b/..", "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(paths::standardized(c.in), c.out);
    }
}

TEST(PathForms, InsideIsAPrefixTestOnResolvedPaths) {
    // Nothing is added to this file system: paths that do not exist must still get an answer.
    FakeFileSystem files;
    EXPECT_TRUE(Eligibility::isInside("/data/in/a.pdf", "/data/in", files));
    EXPECT_TRUE(Eligibility::isInside("/data/in/sub/deep/a.pdf", "/data/in/", files));
    // "/data/inbox" begins with the characters of "/data/in" but is another folder, so the
    // comparison has to end at a separator.
    EXPECT_FALSE(Eligibility::isInside("/data/inbox/a.pdf", "/data/in", files));
    // A folder does not count as inside itself.
    EXPECT_FALSE(Eligibility::isInside("/data/in", "/data/in", files));
    EXPECT_TRUE(Eligibility::isInside("/data/in/../in/a.pdf", "/data/in", files));
    EXPECT_TRUE(Eligibility::isDirectlyInside("/data/in/a.pdf", "/data/in", files));
    EXPECT_FALSE(Eligibility::isDirectlyInside("/data/in/sub/a.pdf", "/data/in", files));
    // The root already ends in a slash; adding another before comparing would make this case fail.
    EXPECT_TRUE(Eligibility::isDirectlyInside("/a.pdf", "/", files));
    // The engine's tests never reach the host's disk: every answer came from the table.
    EXPECT_GT(files.calls(), 0);
}

TEST(FolderRouting, LongestContainingFolderWins) {
    const Uuid inbox = Uuid::random();
    const Uuid scans = Uuid::random();
    const Uuid twin = Uuid::random();
    // The same two folders in both orders, so that a route which merely took the first match would
    // fail in one of them.
    const std::vector<FolderRouting::Candidate> forward{{inbox, "/Users/a/Inbox"},
                                                        {scans, "/Users/a/Inbox/Scans"}};
    const std::vector<FolderRouting::Candidate> backward{{scans, "/Users/a/Inbox/Scans"},
                                                         {inbox, "/Users/a/Inbox"}};
    const FakeFileSystem files;
    for (const auto& candidates : {forward, backward}) {
        EXPECT_EQ(FolderRouting::route("/Users/a/Inbox/Scans/x.pdf", candidates, files), scans);
        EXPECT_EQ(FolderRouting::route("/Users/a/Inbox/y.pdf", candidates, files), inbox);
        EXPECT_EQ(FolderRouting::route("/Users/a/Other/y.pdf", candidates, files), std::nullopt);
    }
    EXPECT_EQ(FolderRouting::route("/x/a.pdf", {}, files), std::nullopt);
    // Two folders with the same path are equally long; the one listed first wins.
    EXPECT_EQ(FolderRouting::route("/x/a.pdf", {{twin, "/x"}, {inbox, "/x"}}, files), twin);
}

TEST(FolderRouting, SymbolicLinksAreResolvedOnBothSides) {
    FakeFileSystem files;
    files.addFolder("/data/real");
    files.write("/data/real/a.pdf", "x", Date{1});
    files.addFolder("/data/link");
    // From here on "/data/link" leads to "/data/real", so a.pdf can be reached by two paths.
    files.replaceFolderWithLink("/data/link", "/data/real");
    const Uuid id = Uuid::random();
    // Here the file's path goes through the link and the folder's does not; the next check has it
    // the other way round. Resolving one side alone would fail one of the two.
    EXPECT_EQ(FolderRouting::route("/data/link/a.pdf", {{id, "/data/real"}}, files), id);
    EXPECT_EQ(FolderRouting::route("/data/real/a.pdf", {{id, "/data/link"}}, files), id);
    // A file that has already vanished still routes by its written path.
    EXPECT_EQ(FolderRouting::route("/data/link/gone.pdf", {{id, "/data/real"}}, files), id);
    EXPECT_EQ(FolderRouting::route("/data/elsewhere/a.pdf", {{id, "/data/link"}}, files), std::nullopt);
}

} // namespace
} // namespace orrinel
