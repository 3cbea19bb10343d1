#include "platform/bookmarks/FolderBookmark.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace orrinel::platform {
namespace {

using testing::TemporaryFolder;
namespace fs = std::filesystem;

TEST(FolderBookmark, StoredFormRoundTripsAnyBytes) {
    const FolderBookmark bookmark{"/home/ada/Downloads/caf\xe9", "fsid-0011", "h1-abcdef"};
    const auto bytes = bookmark.encoded();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), std::string("ORBM\x01"));
    EXPECT_EQ(FolderBookmark::decode(bytes), bookmark);
}

TEST(FolderBookmark, DecodingRefusesAnythingIncomplete) {
    const auto good = FolderBookmark{"/data/in", "v", "f"}.encoded();
    auto wrongVersion = good;
    wrongVersion[4] = 2;
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing(good.begin(), good.end());
    trailing.insert(trailing.end(), 0);
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'O', 'R', 'B', 'M'},
        {'g', 'a', 'r', 'b', 'a', 'g', 'e'},
        wrongVersion,
        truncated,
        trailing,
        FolderBookmark{"relative/path", "v", "f"}.encoded(),
        FolderBookmark{"", "v", "f"}.encoded(),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FolderBookmark::decode(cases[i]), std::nullopt);
    }
}

TEST(FolderBookmark, MadeOnlyForAnExistingFolder) {
    TemporaryFolder root;
    const std::string folder = root.makeFolder("Downloads");
    auto made = FolderBookmark::make(folder);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made->path, fs::canonical(folder).string());
    EXPECT_FALSE(made->fileID.empty());
    EXPECT_FALSE(made->volumeID.empty());

    auto missing = FolderBookmark::make(root / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), root / "gone" + ": No such file or directory");
    const std::string file = root.write("file.pdf");
    auto notFolder = FolderBookmark::make(file);
    ASSERT_FALSE(notFolder);
    EXPECT_EQ(notFolder.error(), file + ": Not a directory");
}

TEST(FolderBookmark, ResolvesTheSameFolderAsFresh) {
    TemporaryFolder root;
    const std::string folder = fs::canonical(root.makeFolder("Downloads")).string();
    const auto bytes = FolderBookmark::make(folder)->encoded();
    root.write("Downloads/a.pdf"); // content changes do not matter
    auto resolved = resolveFolderBookmark(bytes);
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(*resolved, (ResolvedFolder{folder, false}));
}

TEST(FolderBookmark, AReplacedFolderIsStaleAndAMovedOneIsLost) {
    TemporaryFolder root;
    const std::string folder = fs::canonical(root.makeFolder("Downloads")).string();
    const auto bytes = FolderBookmark::make(folder)->encoded();

    fs::rename(folder, root / "Moved");
    auto moved = resolveFolderBookmark(bytes);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), folder + ": No such file or directory");

    fs::create_directory(folder); // another folder under the old path
    auto replaced = resolveFolderBookmark(bytes);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, (ResolvedFolder{folder, true}));

    fs::remove(folder);
    root.write("Downloads", "now a file");
    EXPECT_FALSE(resolveFolderBookmark(bytes));
    EXPECT_EQ(resolveFolderBookmark({1, 2, 3}).error(), "not a folder bookmark");
}

// A watched folder swapped for a link while the program was not running: the folder the link leads to was
// never picked, so the bookmark does not resolve (the folder is shown as lost) and is not made anew for it.
TEST(FolderBookmark, APathThatNowPassesThroughALinkDoesNotResolve) {
    TemporaryFolder root;
    const std::string base = fs::canonical(root.path()).string();
    const std::string other = fs::canonical(root.makeFolder("Other")).string();
    root.makeFolder("Home/Inbox");
    const auto bytes = FolderBookmark::make(base + "/Home/Inbox")->encoded();
    ASSERT_TRUE(resolveFolderBookmark(bytes));

    struct Case {
        std::string name;
        std::string linkAt; // moved away, a link to `linkTo` in its place
        std::string linkTo;
    };
    fs::create_directories(other + "/Inbox");
    for (const Case& c : {Case{"the folder itself", base + "/Home/Inbox", other + "/Inbox"},
                          Case{"a folder above it", base + "/Home", other}}) {
        SCOPED_TRACE(c.name);
        fs::rename(c.linkAt, c.linkAt + ".away");
        ASSERT_EQ(::symlink(c.linkTo.c_str(), c.linkAt.c_str()), 0);
        auto resolved = resolveFolderBookmark(bytes);
        ASSERT_FALSE(resolved) << resolved->path;
        EXPECT_NE(resolved.error().find("symbolic link"), std::string::npos) << resolved.error();

        // Put back, the folder resolves as it was.
        fs::remove(c.linkAt);
        fs::rename(c.linkAt + ".away", c.linkAt);
        auto back = resolveFolderBookmark(bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, (ResolvedFolder{base + "/Home/Inbox", false}));
    }
}

} // namespace
} // namespace orrinel::platform
