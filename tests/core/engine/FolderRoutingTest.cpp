#include "core/engine/FolderRouting.h"
#include "core/engine/PathForms.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

TEST(PathForms, Standardized) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"}, {"/a/b/", "/a/b"}, {"/", "/"}, {"/..", "/"}, {"/a//b", "/a/b"}, {"/a/b/..", "/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(paths::standardized(c.in), c.out);
    }
}

TEST(PathForms, InsideIsAPrefixTestOnResolvedPaths) {
    EXPECT_TRUE(paths::isInside("/data/in/a.pdf", "/data/in"));
    EXPECT_TRUE(paths::isInside("/data/in/sub/deep/a.pdf", "/data/in/"));
    EXPECT_FALSE(paths::isInside("/data/inbox/a.pdf", "/data/in"));
    EXPECT_FALSE(paths::isInside("/data/in", "/data/in"));
    EXPECT_TRUE(paths::isInside("/data/in/../in/a.pdf", "/data/in"));
    EXPECT_TRUE(paths::isDirectlyInside("/data/in/a.pdf", "/data/in"));
    EXPECT_FALSE(paths::isDirectlyInside("/data/in/sub/a.pdf", "/data/in"));
    EXPECT_TRUE(paths::isDirectlyInside("/a.pdf", "/"));
}

TEST(PathForms, ResolvedFollowsLinksAsFarAsThePathExists) {
    testing::TemporaryFolder temp;
    const fs::path base = fs::canonical(temp.path());
    fs::create_directory(base / "real");
    fs::create_directory_symlink(base / "real", base / "link");
    fs::create_symlink(base / "nowhere", base / "dangling");
    std::ofstream(base / "real" / "a.pdf") << "x";
    const std::string b = base.string();
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {b + "/link/a.pdf", b + "/real/a.pdf"},
        {b + "/link/gone.pdf", b + "/real/gone.pdf"},
        {b + "/link/missing/deeper/a.pdf", b + "/real/missing/deeper/a.pdf"},
        {b + "/link", b + "/real"},
        {b + "/real/a.pdf/x", b + "/real/a.pdf/x"},
        {b + "/dangling/a.pdf", b + "/dangling/a.pdf"},
        {b + "/link/../link/./a.pdf", b + "/real/a.pdf"},
        {"/orrinel-no-such-root/a/b.pdf", "/orrinel-no-such-root/a/b.pdf"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(paths::resolved(c.in), c.out);
    }
}

TEST(FolderRouting, LongestContainingFolderWins) {
    const Uuid inbox = Uuid::random();
    const Uuid scans = Uuid::random();
    const Uuid twin = Uuid::random();
    const std::vector<FolderRouting::Candidate> forward{{inbox, "/Users/a/Inbox"}, {scans, "/Users/a/Inbox/Scans"}};
    const std::vector<FolderRouting::Candidate> backward{{scans, "/Users/a/Inbox/Scans"}, {inbox, "/Users/a/Inbox"}};
    for (const auto& candidates : {forward, backward}) {
        EXPECT_EQ(FolderRouting::route("/Users/a/Inbox/Scans/x.pdf", candidates), scans);
        EXPECT_EQ(FolderRouting::route("/Users/a/Inbox/y.pdf", candidates), inbox);
        EXPECT_EQ(FolderRouting::route("/Users/a/Other/y.pdf", candidates), std::nullopt);
    }
    EXPECT_EQ(FolderRouting::route("/x/a.pdf", {}), std::nullopt);
    EXPECT_EQ(FolderRouting::route("/x/a.pdf", {{twin, "/x"}, {inbox, "/x"}}), twin);
}

TEST(FolderRouting, SymbolicLinksAreResolvedOnBothSides) {
    testing::TemporaryFolder temp;
    const fs::path real = temp.file("real");
    fs::create_directory(real);
    fs::create_directory_symlink(real, temp.file("link"));
    std::ofstream(real / "a.pdf") << "x";
    const Uuid id = Uuid::random();
    EXPECT_EQ(FolderRouting::route(temp.file("link") / "a.pdf", {{id, real}}), id);
    EXPECT_EQ(FolderRouting::route(real / "a.pdf", {{id, temp.file("link")}}), id);
    // A file that has already vanished still routes by its written path.
    EXPECT_EQ(FolderRouting::route(temp.file("link") / "gone.pdf", {{id, real}}), id);
}

} // namespace
} // namespace orrinel
