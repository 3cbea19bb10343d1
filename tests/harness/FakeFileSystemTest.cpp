#include "harness/FakeFileSystem.h"

#include "core/foundation/Fnv.h"
#include "core/foundation/Numbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

const fs::path downloads = "/Watched/Downloads";
const Date seeded = Date::fromUnix(1'784'016'000);

int64_t idNumber(const FileIdentity& identity) {
    EXPECT_EQ(identity.fileID.front(), 'f');
    return numbers::parseInt(std::string_view(identity.fileID).substr(1)).value_or(-1);
}

FileAttributes attributesOf(const FakeFileSystem& fileSystem, const fs::path& url) {
    auto attributes = fileSystem.attributes(url);
    EXPECT_TRUE(attributes.hasValue()) << url;
    return attributes ? *attributes : FileAttributes{};
}

TEST(FakeFileSystem, SeededFilesCarryTheirAttributesAndIdentitiesNumberedAcrossInstances) {
    FakeFileSystem first;
    const fs::path url = first.addFile("Scan.PDF", downloads, 24000, seeded, "invoice bytes",
                                       FakeFileSystem::Flags{.isDownloading = true});
    EXPECT_EQ(url, downloads / "Scan.PDF");
    const FileAttributes scan = attributesOf(first, url);
    EXPECT_EQ(scan.name, "Scan.PDF");
    EXPECT_EQ(scan.size, 24000);
    EXPECT_EQ(scan.modifiedAt, seeded);
    EXPECT_EQ(scan.kind, FileKind::pdf);
    EXPECT_EQ(scan.identity.volumeID, "v1");
    EXPECT_TRUE(scan.isDownloading);
    EXPECT_FALSE(scan.isUbiquitousPlaceholder || scan.isDirectory || scan.isPackage || scan.isSymbolicLink ||
                 scan.isHidden);

    FakeFileSystem second;
    const FileAttributes hidden =
        attributesOf(second, second.addFile(".notes.txt", "/elsewhere", 3, seeded, "abc"));
    EXPECT_TRUE(hidden.isHidden);
    EXPECT_EQ(hidden.kind, FileKind::text);
    EXPECT_EQ(idNumber(hidden.identity), idNumber(scan.identity) + 1);
}

TEST(FakeFileSystem, NamesThatFoldAlikeShareOneEntryAndTheLaterOneWins) {
    FakeFileSystem fileSystem;
    const FileAttributes older =
        attributesOf(fileSystem, fileSystem.addFile("report.pdf", downloads, 1, seeded, "a"));
    // Decomposed and in capitals: still the same key.
    fileSystem.addFile("RE\u0301PORT.pdf", downloads, 2, seeded, "b");
    fileSystem.addFile("R\u00c9PORT.pdf", downloads, 3, seeded, "c");
    fileSystem.addFile("REPORT.pdf", downloads, 4, seeded, "d");
    const FileAttributes newer = attributesOf(fileSystem, downloads / "report.pdf");
    EXPECT_EQ(newer.name, "REPORT.pdf");
    EXPECT_NE(newer.identity, older.identity);
    EXPECT_EQ(attributesOf(fileSystem, downloads / "r\u00e9port.pdf").name, "R\u00c9PORT.pdf");
    EXPECT_EQ(fileSystem.contentsByPath(),
              (std::map<std::string, std::string>{{"/Watched/Downloads/REPORT.pdf", "d"},
                                                  {"/Watched/Downloads/R\u00c9PORT.pdf", "c"}}));
}

TEST(FakeFileSystem, RenameChecksItsArgumentsInOrderAndChangesNothingWhenOneFails) {
    FakeFileSystem fileSystem;
    const fs::path scan = fileSystem.addFile("scan.pdf", downloads, 1, seeded, "one");
    fileSystem.addFile("Other.pdf", downloads, 1, seeded, "two");
    const auto before = fileSystem.contentsByPath();

    struct Case {
        fs::path url;
        std::string newName;
        FileSystemError error;
    };
    const std::vector<Case> cases = {
        {scan, "a/b.pdf", FileSystemError::failed("a filename may not contain a separator: a/b.pdf")},
        {scan, "", FileSystemError::failed("a filename may not contain a separator: ")},
        {scan, "..", FileSystemError::failed("a filename may not contain a separator: ..")},
        {downloads / "missing.pdf", "x.pdf", FileSystemError::notFound("missing.pdf")},
        {"/Nowhere/scan.pdf", "x.pdf", FileSystemError::notFound("scan.pdf")},
        {scan, "OTHER.pdf", FileSystemError::nameTaken("OTHER.pdf")},
        {scan, "other.pdf", FileSystemError::nameTaken("other.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        const auto result = fileSystem.rename(c.url, c.newName);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(fileSystem.contentsByPath(), before);
}

TEST(FakeFileSystem, RenameKeepsIdentityAndFollowsTheNewName) {
    FakeFileSystem fileSystem;
    const fs::path scan = fileSystem.addFile("scan.pdf", downloads, 7, seeded, "one");
    const FileIdentity identity = attributesOf(fileSystem, scan).identity;

    const auto caseOnly = fileSystem.rename(scan, "SCAN.pdf");
    ASSERT_TRUE(caseOnly.hasValue());
    EXPECT_EQ(*caseOnly, downloads / "SCAN.pdf");
    EXPECT_TRUE(fileSystem.exists(scan));
    EXPECT_TRUE(fileSystem.exists(*caseOnly));
    EXPECT_EQ(attributesOf(fileSystem, scan).name, "SCAN.pdf");

    const auto renamed = fileSystem.rename(*caseOnly, "Rechnung.png");
    ASSERT_TRUE(renamed.hasValue());
    EXPECT_FALSE(fileSystem.exists(scan));
    EXPECT_TRUE(fileSystem.exists(*renamed));
    const FileAttributes after = attributesOf(fileSystem, *renamed);
    EXPECT_EQ(after.identity, identity);
    EXPECT_EQ(after.kind, FileKind::image);
    EXPECT_EQ(after.size, 7);
    EXPECT_EQ(fileSystem.locate(identity, downloads), *renamed);
    EXPECT_EQ(fileSystem.locate(identity, "/Watched"), *renamed);
    EXPECT_EQ(fileSystem.locate(identity, "/Other"), std::nullopt);
    EXPECT_EQ(*fileSystem.digest(OpenedFile(*renamed)), fnv1aHex("one"));
}

TEST(FakeFileSystem, APendingFailureIsThrownOnceWhateverTheRenameAsks) {
    FakeFileSystem fileSystem;
    const fs::path scan = fileSystem.addFile("scan.pdf", downloads, 1, seeded, "one");
    fileSystem.setFailNextRename(FileSystemError::permissionDenied("scan.pdf"));
    const auto refused = fileSystem.rename(scan, "a/b");
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error(), FileSystemError::permissionDenied("scan.pdf"));
    EXPECT_EQ(fileSystem.failNextRename(), std::nullopt);
    EXPECT_TRUE(fileSystem.exists(scan));
    EXPECT_EQ(fileSystem.rename(scan, "a/b").error().kind, FileSystemError::Kind::failed);
    EXPECT_TRUE(fileSystem.rename(scan, "b.pdf").hasValue());
}

TEST(FakeFileSystem, FoldersExistAsKeysAndAsPrefixesOfDeeperKeys) {
    FakeFileSystem fileSystem;
    fileSystem.addFile("z.pdf", downloads, 1, seeded, "");
    fileSystem.addFile("a.pdf", downloads, 1, seeded, "");
    fileSystem.addFile("deep.pdf", "/Watched/Downloads/2026/July", 1, seeded, "");
    fileSystem.addFile("x.pdf", "/Watched/Downloads/Archive", 1, seeded, "");
    fileSystem.addFile("y.pdf", "/Watched/Downloads/2026", 1, seeded, "");
    fileSystem.addFile("n.pdf", "/Watched/DownloadsOld", 1, seeded, "");

    const auto listing = fileSystem.contentsOfDirectory("/Watched/Downloads/");
    ASSERT_TRUE(listing.hasValue());
    ASSERT_EQ(listing->size(), 4u);
    // Files first, in no promised order; then the subfolders, sorted and each once.
    EXPECT_EQ(std::set<std::string>(listing->begin(), listing->begin() + 2),
              (std::set<std::string>{"a.pdf", "z.pdf"}));
    EXPECT_EQ(std::vector<std::string>(listing->begin() + 2, listing->end()),
              (std::vector<std::string>{"2026", "Archive"}));
    EXPECT_EQ(*fileSystem.contentsOfDirectory("/Watched"),
              (std::vector<std::string>{"Downloads", "DownloadsOld"}));
    EXPECT_EQ(*fileSystem.contentsOfDirectory("/Never/Seeded"), std::vector<std::string>{});

    const FileAttributes watched = attributesOf(fileSystem, "/Watched/./Downloads/..");
    EXPECT_EQ(watched.name, "Watched");
    EXPECT_TRUE(watched.isDirectory);
    EXPECT_EQ(watched.identity, (FileIdentity{"dir:/Watched", "v1"}));
    EXPECT_EQ(watched.modifiedAt, Date::fromUnix(0));
    EXPECT_EQ(watched.kind, FileKind::other);
    EXPECT_FALSE(fileSystem.exists("/Watched"));

    const auto missing = fileSystem.attributes("/Watched/Down");
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error(), FileSystemError::notFound("Down"));
}

TEST(FakeFileSystem, AnUnreadableFolderRefusesItsListingAndIsSkippedByLocate) {
    FakeFileSystem fileSystem;
    const fs::path hidden = fileSystem.addFile("a.pdf", "/Watched/Downloads/Private", 1, seeded, "same");
    const fs::path open = fileSystem.addFile("b.pdf", downloads, 1, seeded, "same");
    fileSystem.setUnreadableDirectories({"/Watched/Downloads/Private"});

    const auto listing = fileSystem.contentsOfDirectory("/Watched/Downloads/Private/");
    ASSERT_FALSE(listing.hasValue());
    EXPECT_EQ(listing.error(), FileSystemError::permissionDenied("/Watched/Downloads/Private"));
    const FileAttributes attributes = attributesOf(fileSystem, hidden);
    EXPECT_EQ(fileSystem.locate(attributes.identity, downloads), std::nullopt);
    EXPECT_EQ(*fileSystem.digest(OpenedFile(hidden)), *fileSystem.digest(OpenedFile(open)));
    EXPECT_EQ(*fileSystem.contentsOfDirectory(downloads), (std::vector<std::string>{"b.pdf", "Private"}));
}

TEST(FakeFileSystem, DigestsAreFnvOfTheContentsAndFoldersHaveNone) {
    FakeFileSystem fileSystem;
    const fs::path empty = fileSystem.addFile("empty.pdf", downloads, 0, seeded, "");
    EXPECT_EQ(*fileSystem.digest(OpenedFile(empty)), "cbf29ce484222325");
    const fs::path photo = fileSystem.addFile("photo.jpg", downloads, 1, seeded, "photo bytes");
    EXPECT_EQ(*fileSystem.digest(OpenedFile(photo)), fnv1aHex("photo bytes"));

    const auto folder = fileSystem.digest(OpenedFile("/Watched/./Downloads"));
    ASSERT_FALSE(folder.hasValue());
    EXPECT_EQ(folder.error(), FileSystemError::failed("no such file: /Watched/./Downloads"));
}

TEST(FakeFileSystem, MovesAndRemovalsKeepTheFoldersTheyEmpty) {
    FakeFileSystem fileSystem;
    const fs::path url = fileSystem.addFile("scan.pdf", downloads, 1, seeded, "one");
    const FileIdentity identity = attributesOf(fileSystem, url).identity;
    EXPECT_EQ(fileSystem.moveFile("missing.pdf", downloads, "/Archive"), std::nullopt);

    const auto moved = fileSystem.moveFile("SCAN.pdf", downloads, "/Archive");
    ASSERT_EQ(moved, fs::path("/Archive/SCAN.pdf"));
    const FileAttributes after = attributesOf(fileSystem, *moved);
    EXPECT_EQ(after.name, "SCAN.pdf");
    EXPECT_EQ(after.identity, identity);
    EXPECT_FALSE(fileSystem.exists(url));
    EXPECT_TRUE(attributesOf(fileSystem, downloads).isDirectory);
    EXPECT_EQ(fileSystem.contentsByPath(),
              (std::map<std::string, std::string>{{"/Archive/SCAN.pdf", "one"}}));

    fileSystem.removeFile("scan.PDF", "/Archive");
    fileSystem.removeFile("scan.pdf", "/Nowhere");
    EXPECT_TRUE(fileSystem.contentsByPath().empty());
    EXPECT_TRUE(attributesOf(fileSystem, "/Archive").isDirectory);
}

// The knobs are set from a driver's thread while the engine renames on its own: each pending failure must be
// thrown exactly once, never lost to a rename that read it half-set.
TEST(FakeFileSystem, FailuresSetWhileRenamesRunAreEachThrownOnce) {
    FakeFileSystem fileSystem;
    fileSystem.addFile("a.pdf", downloads, 1, seeded, "x");
    constexpr int failures = 100;
    std::atomic<bool> done = false;
    std::atomic<int> refused = 0;
    std::thread renamer([&] {
        bool atA = true;
        while (!done) {
            const auto result =
                fileSystem.rename(downloads / (atA ? "a.pdf" : "b.pdf"), atA ? "b.pdf" : "a.pdf");
            if (result) {
                atA = !atA;
            } else if (result.error() == FileSystemError::failed("knob")) {
                ++refused;
            }
        }
    });
    for (int i = 0; i < failures; ++i) {
        fileSystem.setFailNextRename(FileSystemError::failed("knob"));
        fileSystem.setUnreadableDirectories({"/x" + std::to_string(i)});
        while (fileSystem.failNextRename()) {
            std::this_thread::yield();
        }
    }
    done = true;
    renamer.join();
    EXPECT_EQ(refused, failures);
    EXPECT_EQ(fileSystem.unreadableDirectories(), std::set<std::string>{"/x99"});
}

TEST(FakeFileSystem, OpensAndRenamesInsideOnlyTheRegisteredFolderAndTheFileThatWasRead) {
    FakeFileSystem fileSystem;
    const fs::path scan = fileSystem.addFile("scan.pdf", downloads / "sub", 3, seeded, "abc");
    const FileVersion file = attributesOf(fileSystem, scan).version();
    const FolderAnchor anchor{downloads, attributesOf(fileSystem, downloads).identity};
    const auto opened = fileSystem.openInside(anchor, "sub/scan.pdf", file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->url(), scan);
    EXPECT_FALSE(opened->descriptor());

    // Written over in place: the same file, another version.
    fileSystem.write(scan, "abd", seeded.adding(1));
    EXPECT_EQ(fileSystem.openInside(anchor, "sub/scan.pdf", file).error(),
              FileSystemError::fileChanged("scan.pdf"));
    EXPECT_EQ(fileSystem.renameInside(anchor, "sub/scan.pdf", "a.pdf", file).error(),
              FileSystemError::fileChanged("scan.pdf"));
    const FileVersion written = attributesOf(fileSystem, scan).version();
    EXPECT_EQ(written.identity, file.identity);

    fileSystem.replaceWithNewFile(scan);
    EXPECT_EQ(fileSystem.renameInside(anchor, "sub/scan.pdf", "a.pdf", written).error(),
              FileSystemError::fileChanged("scan.pdf"));
    const FileVersion now = attributesOf(fileSystem, scan).version();
    EXPECT_NE(now.identity, file.identity);
    EXPECT_TRUE(fileSystem.openInside(anchor, "sub/scan.pdf", now));
    EXPECT_EQ(fileSystem.renameInside(anchor, "sub/scan.pdf", "a.pdf", now), downloads / "sub" / "a.pdf");

    // Swapped for a link: paths resolve through it, renames inside refuse it.
    fileSystem.addFile("b.pdf", "/Elsewhere", 1, seeded, "b");
    fileSystem.replaceFolderWithLink(downloads, "/Elsewhere");
    EXPECT_EQ(fileSystem.resolvedPath(downloads / "b.pdf"), "/Elsewhere/b.pdf");
    EXPECT_TRUE(attributesOf(fileSystem, downloads).isSymbolicLink);
    const FileVersion b = attributesOf(fileSystem, downloads / "b.pdf").version();
    EXPECT_EQ(fileSystem.renameInside(anchor, "b.pdf", "c.pdf", b).error().kind,
              FileSystemError::Kind::folderChanged);
    EXPECT_EQ(fileSystem.openInside(anchor, "b.pdf", b).error().kind, FileSystemError::Kind::folderChanged);
    EXPECT_TRUE(fileSystem.exists("/Elsewhere/b.pdf"));
    EXPECT_GT(fileSystem.calls(), 0);
}

// An opened file's digest is that file's, as a descriptor reads it: renamed, it is still found; with its
// folder swapped for a link to a folder holding a file of the same name, it is still the file that was
// opened.
TEST(FakeFileSystem, TheDigestOfAnOpenedFileIsOfThatFileWhateverItsPathNowLeadsTo) {
    FakeFileSystem fileSystem;
    const fs::path photo = fileSystem.addFile("IMG_0001.jpg", downloads, 4, seeded, "mine");
    fileSystem.addFile("IMG_0001.jpg", "/Elsewhere", 6, seeded, "theirs");
    const FolderAnchor anchor{downloads, attributesOf(fileSystem, downloads).identity};
    const auto opened =
        fileSystem.openInside(anchor, "IMG_0001.jpg", attributesOf(fileSystem, photo).version());
    ASSERT_TRUE(opened);

    ASSERT_TRUE(fileSystem.rename(photo, "Beach.jpg"));
    EXPECT_EQ(fileSystem.digest(*opened), fnv1aHex("mine"));
    ASSERT_TRUE(fileSystem.rename(downloads / "Beach.jpg", "IMG_0001.jpg"));
    fileSystem.replaceFolderWithLink(downloads, "/Elsewhere");
    EXPECT_EQ(fileSystem.digest(*opened), fnv1aHex("mine"));
    // By its path, the same name now leads to the other folder's file.
    EXPECT_EQ(fileSystem.digest(OpenedFile(photo)), fnv1aHex("theirs"));
}

} // namespace
} // namespace orrinel
