#include "adapters/system/LiveFileSystem.h"

#include "core/foundation/Fnv.h"
#include "core/foundation/Text.h"
#include "platform/files/Mover.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel {
namespace {

using testing::ScopedLogRecording;
using testing::TemporaryFolder;
namespace fs = std::filesystem;

// Moves for real, but can claim that the folder folds case and can fail chosen moves (counted from 1).
class ScriptedMover : public platform::Mover {
public:
    bool foldsCase = false;
    std::map<int, int> failures; // move number -> errno
    std::vector<std::pair<std::string, std::string>> moves;

    std::error_code move(const std::string& from, const std::string& to) override {
        moves.emplace_back(from, to);
        if (auto failure = failures.find(static_cast<int>(moves.size())); failure != failures.end()) {
            return {failure->second, std::system_category()};
        }
        return m_live.move(from, to);
    }
    bool isSameEntry(const std::string& a, const std::string& b) override {
        return foldsCase || m_live.isSameEntry(a, b);
    }

private:
    platform::LiveMover m_live;
};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LiveFileSystemResolvedPath, FollowsLinksAsFarAsThePathExists) {
    TemporaryFolder temp;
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
        {b + "/link/", b + "/real"},
        {b + "/real/a.pdf/x", b + "/real/a.pdf/x"},
        {b + "/dangling/a.pdf", b + "/dangling/a.pdf"},
        {b + "/link/../link/./a.pdf", b + "/real/a.pdf"},
        {"/orrinel-no-such-root/a/b.pdf", "/orrinel-no-such-root/a/b.pdf"},
        {"/", "/"},
    };
    const LiveFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(files.resolvedPath(c.in), c.out);
    }
}

TEST(LiveFileSystemAttributes, DescribeAFile) {
    TemporaryFolder folder;
    const std::string file = folder.write("Invoice.PDF", "12345");
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    LiveFileSystem files;
    auto attributes = files.attributes(file);
    ASSERT_TRUE(attributes) << attributes.error().text;
    EXPECT_EQ(attributes->name, "Invoice.PDF");
    EXPECT_EQ(attributes->size, 5);
    EXPECT_EQ(attributes->modifiedAt, Date::fromUnix(1700000000.5));
    EXPECT_EQ(attributes->kind, FileKind::pdf);
    EXPECT_FALSE(attributes->identity.fileID.empty());
    EXPECT_FALSE(attributes->identity.volumeID.empty());
    EXPECT_FALSE(attributes->isDirectory || attributes->isPackage || attributes->isSymbolicLink ||
                 attributes->isHidden || attributes->isUbiquitousPlaceholder || attributes->isDownloading);
}

TEST(LiveFileSystemAttributes, FlagFoldersLinksAndHiddenNames) {
    TemporaryFolder folder;
    const std::string target = folder.write("real.txt", "abc");
    const std::string link = folder / "link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    folder.write(".secret.pdf", "x");
    folder.makeFolder("photos.tmp");

    LiveFileSystem files;
    auto directory = files.attributes(folder / "photos.tmp");
    ASSERT_TRUE(directory);
    EXPECT_TRUE(directory->isDirectory);
    EXPECT_EQ(directory->size, 0);
    auto linked = files.attributes(link);
    ASSERT_TRUE(linked);
    EXPECT_TRUE(linked->isSymbolicLink);
    EXPECT_FALSE(linked->isDirectory);
    EXPECT_NE(linked->identity, files.attributes(target)->identity) << "the link itself, not its target";
    EXPECT_TRUE(files.attributes(folder / ".secret.pdf")->isHidden);
}

TEST(LiveFileSystemAttributes, IdentitySurvivesARename) {
    TemporaryFolder folder;
    const std::string file = folder.write("scan.pdf");
    LiveFileSystem files;
    auto before = files.attributes(file);
    auto renamed = files.rename(file, "Acme Invoice.pdf");
    ASSERT_TRUE(renamed);
    auto after = files.attributes(*renamed);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->identity, after->identity);
}

TEST(LiveFileSystemAttributes, AVanishedFileIsNotFoundAndLogged) {
    TemporaryFolder folder;
    ScopedLogRecording log;
    LiveFileSystem files;
    auto attributes = files.attributes(folder / "gone.pdf");
    ASSERT_FALSE(attributes);
    EXPECT_EQ(attributes.error(), FileSystemError::notFound("gone.pdf"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "filesystem");
    EXPECT_EQ(lines[0].level, log::Level::notice);
    EXPECT_EQ(lines[0].message, "attributes failed: gone.pdf — No such file or directory");
}

TEST(LiveFileSystemRename, RefusesNamesThatAreNoSingleComponent) {
    TemporaryFolder folder;
    const std::string file = folder.write("scan.pdf");
    LiveFileSystem files;
    for (std::string name : {"", ".", "..", "a/b.pdf", "/"}) {
        SCOPED_TRACE(name);
        auto renamed = files.rename(file, name);
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error(), FileSystemError::failed("not a filename: " + name));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"scan.pdf"});
    }
    EXPECT_TRUE(files.rename(file, "a:b.pdf")) << "a colon is a plain character here";
}

TEST(LiveFileSystemRename, MovesWithinTheFolder) {
    TemporaryFolder folder;
    const std::string file = folder.write("scan.pdf", "mine");
    LiveFileSystem files;
    auto renamed = files.rename(file, "Acme Invoice 2026-03-01.pdf");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, fs::path(folder / "Acme Invoice 2026-03-01.pdf"));
    EXPECT_EQ(TemporaryFolder::read(renamed->string()), "mine");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Acme Invoice 2026-03-01.pdf"});
}

TEST(LiveFileSystemRename, NeverReplacesANameTakenJustBefore) {
    TemporaryFolder folder;
    const std::string file = folder.write("scan.pdf", "mine");
    LiveFileSystem files;
    // Another program takes the name after the planner listed the folder and before the move.
    folder.write("Invoice.pdf", "theirs");
    auto renamed = files.rename(file, "Invoice.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), FileSystemError::nameTaken("Invoice.pdf"));
    EXPECT_EQ(TemporaryFolder::read(folder / "Invoice.pdf"), "theirs");
    EXPECT_EQ(TemporaryFolder::read(file), "mine");

    // A file that differs only in case is another file in a folder that tells case apart.
    folder.write("INVOICE.pdf", "third");
    renamed = files.rename(folder / "Invoice.pdf", "invoice.pdf");
    ASSERT_TRUE(renamed);
    renamed = files.rename(folder / "INVOICE.pdf", "invoice.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), FileSystemError::nameTaken("invoice.pdf"));
}

TEST(LiveFileSystemRename, MapsEveryFailure) {
    TemporaryFolder folder;
    const std::string file = folder.write("scan.pdf");
    struct Case {
        int error;
        FileSystemError expected;
    };
    const Case cases[] = {
        {EEXIST, FileSystemError::nameTaken("new.pdf")},
        {ENOTEMPTY, FileSystemError::nameTaken("new.pdf")},
        {ENOENT, FileSystemError::notFound("scan.pdf")},
        {EACCES, FileSystemError::permissionDenied("scan.pdf")},
        {EPERM, FileSystemError::permissionDenied("scan.pdf")},
        {EXDEV, FileSystemError::failed(std::error_code(EXDEV, std::system_category()).message())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto mover = std::make_shared<ScriptedMover>();
        mover->failures[1] = c.error;
        LiveFileSystem files(mover);
        auto renamed = files.rename(file, "new.pdf");
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error(), c.expected);
    }
    LiveFileSystem files;
    auto renamed = files.rename(folder / "gone.pdf", "new.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), FileSystemError::notFound("gone.pdf"));
}

TEST(LiveFileSystemRename, ChangesOnlyLetterCaseDirectlyWhereCaseCounts) {
    TemporaryFolder folder;
    const std::string file = folder.write("invoice.pdf", "mine");
    auto mover = std::make_shared<ScriptedMover>();
    LiveFileSystem files(mover);
    auto renamed = files.rename(file, "Invoice.pdf");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, fs::path(folder / "Invoice.pdf"));
    EXPECT_EQ(mover->moves.size(), 1u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Invoice.pdf"});
}

TEST(LiveFileSystemRename, CaseOnlyRenameInAFoldingFolderPassesThroughAHiddenSibling) {
    TemporaryFolder folder;
    const std::string file = folder.write("invoice.pdf", "mine");
    auto mover = std::make_shared<ScriptedMover>();
    mover->foldsCase = true;
    LiveFileSystem files(mover);
    auto renamed = files.rename(file, "Invoice.pdf");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, fs::path(folder / "Invoice.pdf"));
    ASSERT_EQ(mover->moves.size(), 2u);
    const std::string temporary = fs::path(mover->moves[0].second).filename().string();
    EXPECT_EQ(temporary.rfind(".orrinel-", 0), 0u);
    EXPECT_EQ(temporary.size(), 9u + 36u);
    EXPECT_TRUE(Uuid::parse(temporary.substr(9)));
    EXPECT_EQ(temporary.substr(9), text::uppercased(temporary.substr(9)));
    EXPECT_EQ(fs::path(mover->moves[0].second).parent_path(), fs::path(folder.path()));
    EXPECT_EQ(mover->moves[1], std::make_pair(mover->moves[0].second, folder / "Invoice.pdf"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Invoice.pdf"});
    EXPECT_EQ(TemporaryFolder::read(folder / "Invoice.pdf"), "mine");
}

TEST(LiveFileSystemRename, AFailedCaseOnlyRenameComesBack) {
    TemporaryFolder folder;
    const std::string file = folder.write("invoice.pdf", "mine");
    auto mover = std::make_shared<ScriptedMover>();
    mover->foldsCase = true;
    mover->failures[2] = EEXIST;
    LiveFileSystem files(mover);
    auto renamed = files.rename(file, "Invoice.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), FileSystemError::nameTaken("Invoice.pdf"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"invoice.pdf"});

    // The first move failing changes nothing at all.
    mover->moves.clear();
    mover->failures = {{1, EACCES}};
    renamed = files.rename(file, "Invoice.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), FileSystemError::permissionDenied("invoice.pdf"));
    EXPECT_EQ(mover->moves.size(), 1u);
}

TEST(LiveFileSystemRename, AStrandedCaseOnlyRenameSaysWhereTheFileIs) {
    TemporaryFolder folder;
    const std::string file = folder.write("invoice.pdf", "mine");
    auto mover = std::make_shared<ScriptedMover>();
    mover->foldsCase = true;
    mover->failures = {{2, EIO}, {3, EIO}};
    ScopedLogRecording log;
    LiveFileSystem files(mover);
    auto renamed = files.rename(file, "Invoice.pdf");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(),
              FileSystemError::failed(std::error_code(EIO, std::system_category()).message()));

    ASSERT_EQ(mover->moves.size(), 3u);
    const std::string temporary = mover->moves[0].second;
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{fs::path(temporary).filename().string()});
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, log::Level::error);
    EXPECT_EQ(lines[0].category, "filesystem");
    EXPECT_NE(lines[0].message.find(file), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find(temporary), std::string::npos) << lines[0].message;
}

TEST(LiveFileSystemRenameInside, RenamesOnlyTheFileThatWasReadInTheFolderThatWasRegistered) {
    TemporaryFolder temp;
    temp.write("in/sub/scan.pdf", "mine");
    temp.write("in/sub/taken.pdf", "other");
    LiveFileSystem files;
    const fs::path in = temp / "in";
    const FolderAnchor anchor{in, *LiveFileSystem::identity(in)};
    const FileVersion scan = files.attributes(temp / "in/sub/scan.pdf")->version();

    EXPECT_EQ(files.renameInside(anchor, "sub/scan.pdf", "taken.pdf", scan).error(),
              FileSystemError::nameTaken("taken.pdf"));
    FileVersion another = scan;
    another.identity = FileIdentity{"another", "vol"};
    EXPECT_EQ(files.renameInside(anchor, "sub/scan.pdf", "x.pdf", another).error(),
              FileSystemError::fileChanged("scan.pdf"));
    EXPECT_EQ(files.renameInside(anchor, "sub/gone.pdf", "x.pdf", scan).error().kind,
              FileSystemError::Kind::notFound);
    EXPECT_EQ(files.renameInside(anchor, "../in/sub/scan.pdf", "x.pdf", scan).error().kind,
              FileSystemError::Kind::notFound);
    EXPECT_EQ(files.renameInside(anchor, "sub/scan.pdf", "a/b", scan).error().kind,
              FileSystemError::Kind::failed);
    EXPECT_EQ(namesIn(temp / "in/sub"), (std::vector<std::string>{"scan.pdf", "taken.pdf"}));

    const auto renamed = files.renameInside(anchor, "sub/scan.pdf", "Invoice.pdf", scan);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, in / "sub" / "Invoice.pdf");
    EXPECT_EQ(TemporaryFolder::read(temp / "in/sub/Invoice.pdf"), "mine");

    // Another folder under the registered path, even a real one, is not the registered folder.
    fs::rename(in, temp / "in-old");
    temp.write("in/sub/Invoice.pdf", "someone else's");
    EXPECT_EQ(files.renameInside(anchor, "sub/Invoice.pdf", "Mine.pdf", scan).error(),
              FileSystemError::folderChanged(in.string()));
    EXPECT_EQ(namesIn(temp / "in/sub"), std::vector<std::string>{"Invoice.pdf"});
}

// Writes in place under the name keep the file's identity; each still makes it another version, which is
// neither opened for reading nor renamed, and the file keeps its name.
TEST(LiveFileSystemRenameInside, LeavesAFileWrittenOverInPlaceAlone) {
    struct Case {
        const char* name;
        std::string bytes;
        bool keepsDates;
    };
    const Case cases[] = {
        {"longer", "the second letter, longer than the first", false},
        {"same size", "the other letter", false},
        {"same size and dates", "the other letter", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder temp;
        const std::string file = temp.write("in/scan.pdf", "the first letter");
        LiveFileSystem files;
        const FolderAnchor anchor{temp / "in", *LiveFileSystem::identity(temp / "in")};
        const auto read = files.attributes(file);
        ASSERT_TRUE(read);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ::usleep(30'000); // past the step of the clock behind the dates

        temp.write("in/scan.pdf", c.bytes);
        if (c.keepsDates) {
            const timespec dates[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), dates, 0), 0);
        }
        const auto now = files.attributes(file);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->identity, read->identity);
        EXPECT_NE(now->version(), read->version());
        EXPECT_EQ(files.openInside(anchor, "scan.pdf", read->version()).error(),
                  FileSystemError::fileChanged("scan.pdf"));
        EXPECT_EQ(files.renameInside(anchor, "scan.pdf", "Letter.pdf", read->version()).error(),
                  FileSystemError::fileChanged("scan.pdf"));
        EXPECT_EQ(namesIn(temp / "in"), std::vector<std::string>{"scan.pdf"});
        // Taken afresh, the version is the file's again.
        EXPECT_TRUE(files.renameInside(anchor, "scan.pdf", "Letter.pdf", now->version()));
    }
}

// Reading goes where the rename goes: through the registered folder, entering nothing by a link, and only the
// version that was checked; what is opened stays that file whatever later happens to its name.
TEST(LiveFileSystemOpenInside, OpensOnlyTheCheckedFileInTheFolderThatWasRegistered) {
    TemporaryFolder temp;
    temp.write("in/sub/scan.pdf", "mine");
    temp.write("outside/scan.pdf", "theirs");
    temp.write("outside/sub/scan.pdf", "theirs too");
    LiveFileSystem files;
    const fs::path in = temp / "in";
    const FolderAnchor anchor{in, *LiveFileSystem::identity(in)};
    const FileVersion scan = files.attributes(temp / "in/sub/scan.pdf")->version();
    ASSERT_EQ(::symlink((temp / "outside/scan.pdf").c_str(), (temp / "in/link.pdf").c_str()), 0);
    ASSERT_EQ(::symlink((temp / "outside/sub").c_str(), (temp / "in/linked").c_str()), 0);
    const FileVersion theirs = files.attributes(temp / "outside/scan.pdf")->version();

    auto opened = files.openInside(anchor, "sub/scan.pdf", scan);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->url(), in / "sub/scan.pdf");
    ASSERT_TRUE(opened->descriptor());
    // Replaced under its name after the opening, the file read is still the one that was checked.
    temp.write("in/sub/.next", "someone else's");
    fs::rename(temp / "in/sub/.next", temp / "in/sub/scan.pdf");
    EXPECT_EQ(TemporaryFolder::read("/proc/self/fd/" + std::to_string(*opened->descriptor())), "mine");
    const FileVersion replaced = files.attributes(temp / "in/sub/scan.pdf")->version();
    EXPECT_EQ(files.openInside(anchor, "sub/scan.pdf", scan).error(),
              FileSystemError::fileChanged("scan.pdf"));

    struct Case {
        const char* relative;
        FileVersion expected;
        FileSystemError error;
    };
    const Case cases[] = {
        {"link.pdf", theirs, FileSystemError::notFound("link.pdf")},
        {"linked/scan.pdf", theirs, FileSystemError::notFound("scan.pdf")},
        {"../outside/scan.pdf", theirs, FileSystemError::notFound("scan.pdf")},
        {"sub/gone.pdf", scan, FileSystemError::notFound("gone.pdf")},
        {"sub", scan, FileSystemError::notFound("sub")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(files.openInside(anchor, c.relative, c.expected).error(), c.error);
    }

    // The registered path swapped for a link to another folder, or for another folder: nothing in it opens.
    fs::rename(in, temp / "in-old");
    fs::create_directory_symlink(temp / "outside", in);
    EXPECT_EQ(files.openInside(anchor, "scan.pdf", theirs).error(),
              FileSystemError::folderChanged(in.string()));
    fs::remove(in);
    fs::copy(temp / "outside", in, fs::copy_options::recursive);
    EXPECT_EQ(
        files.openInside(anchor, "sub/scan.pdf", files.attributes(in / "sub/scan.pdf")->version()).error(),
        FileSystemError::folderChanged(in.string()));
    fs::remove_all(in);
    fs::rename(temp / "in-old", in);
    EXPECT_TRUE(files.openInside(anchor, "sub/scan.pdf", replaced));
}

TEST(LiveFileSystem, ExistsSeesEveryEntryWithoutFollowingLinks) {
    TemporaryFolder folder;
    folder.write("a.pdf");
    folder.makeFolder("sub");
    ASSERT_EQ(::symlink("nowhere", (folder / "dangling").c_str()), 0);
    LiveFileSystem files;
    EXPECT_TRUE(files.exists(folder / "a.pdf"));
    EXPECT_TRUE(files.exists(folder / "sub"));
    EXPECT_TRUE(files.exists(folder / "dangling"));
    EXPECT_FALSE(files.exists(folder / "b.pdf"));
}

TEST(LiveFileSystem, ContentsOfDirectoryListsDirectEntries) {
    TemporaryFolder folder;
    folder.write("a.pdf");
    folder.write(".hidden");
    folder.write("sub/deep.pdf");
    LiveFileSystem files;
    auto names = files.contentsOfDirectory(folder.path());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a.pdf", "sub"}));

    ScopedLogRecording log;
    auto missing = files.contentsOfDirectory(folder / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), FileSystemError::failed("No such file or directory"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message,
              "contentsOfDirectory failed: " + (folder / "gone") + " — No such file or directory");
}

TEST(LiveFileSystem, ContentsOfAnUnreadableFolderIsPermissionDenied) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TemporaryFolder folder;
    const std::string locked = folder.makeFolder("locked");
    ::chmod(locked.c_str(), 0);
    LiveFileSystem files;
    auto names = files.contentsOfDirectory(locked);
    ::chmod(locked.c_str(), 0700);
    ASSERT_FALSE(names);
    EXPECT_EQ(names.error(), FileSystemError::permissionDenied(locked));
}

TEST(LiveFileSystemLocate, FindsAFileAnywhereBelowByItsIdentity) {
    TemporaryFolder folder;
    const std::string file = folder.write("in/scan.pdf");
    LiveFileSystem files;
    const auto identity = files.attributes(file)->identity;
    fs::create_directories(folder / "archive/2026");
    fs::rename(file, folder / "archive/2026/Renamed by hand.pdf");
    folder.write("archive/other.pdf");
    EXPECT_EQ(files.locate(identity, folder.path()), fs::path(folder / "archive/2026/Renamed by hand.pdf"));
    EXPECT_EQ(files.locate(identity, folder / "in"), std::nullopt);
    EXPECT_EQ(files.locate(FileIdentity{identity.fileID, "another-volume"}, folder.path()), std::nullopt);
    EXPECT_EQ(files.locate(identity, folder / "gone"), std::nullopt);
}

TEST(LiveFileSystemLocate, NeverAnswersFoldersOrHiddenEntries) {
    TemporaryFolder folder;
    LiveFileSystem files;
    const std::string sub = folder.makeFolder("sub");
    const std::string hidden = folder.write(".hidden.pdf");
    const std::string insideHidden = folder.write(".cache/inside.pdf");
    for (const auto& path : {sub, hidden, insideHidden}) {
        SCOPED_TRACE(path);
        const auto identity = files.attributes(path)->identity;
        EXPECT_EQ(files.locate(identity, folder.path()), std::nullopt);
    }
}

TEST(LiveFileSystemLocate, GivesUpAfterTheEntryLimit) {
    TemporaryFolder folder;
    // One entry per level makes the count exact: d1, d2, d3, then the file as the fourth entry examined.
    const std::string file = folder.write("d1/d2/d3/scan.pdf");
    const auto identity = LiveFileSystem().attributes(file)->identity;
    EXPECT_EQ(LiveFileSystem(std::make_shared<platform::LiveMover>(), 4).locate(identity, folder.path()),
              fs::path(file));
    EXPECT_EQ(LiveFileSystem(std::make_shared<platform::LiveMover>(), 3).locate(identity, folder.path()),
              std::nullopt);
}

TEST(LiveFileSystemDigest, IsFnvOfTheWholeFileReadInPieces) {
    TemporaryFolder folder;
    LiveFileSystem files;
    EXPECT_EQ(*files.digest(OpenedFile(folder.write("empty", ""))), "cbf29ce484222325");
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7 % 251);
    }
    EXPECT_EQ(*files.digest(OpenedFile(folder.write("big.bin", big))), fnv1aHex(big));

    auto missing = files.digest(OpenedFile(folder / "gone"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), FileSystemError::failed("No such file or directory"));
    auto directory = files.digest(OpenedFile(folder.path()));
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().kind, FileSystemError::Kind::failed);
}

// The digest of an opened file is of that file, from its first byte: neither the folder swapped for a link
// to another one since, nor a reader that moved the shared descriptor's offset, changes what is read.
TEST(LiveFileSystemDigest, ReadsTheOpenedFileWhateverItsPathNowLeadsTo) {
    TemporaryFolder temp;
    temp.write("in/IMG_0001.jpg", "mine");
    temp.write("other/IMG_0001.jpg", "theirs");
    LiveFileSystem files;
    const fs::path in = temp / "in";
    const FolderAnchor anchor{in, *LiveFileSystem::identity(in)};
    const FileVersion version = files.attributes(in / "IMG_0001.jpg")->version();
    auto opened = files.openInside(anchor, "IMG_0001.jpg", version);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->descriptor());
    char first[2];
    ASSERT_EQ(::read(*opened->descriptor(), first, sizeof first), 2);

    fs::rename(in, temp / "in.moved");
    fs::create_directory_symlink(temp / "other", in);
    EXPECT_EQ(files.digest(*opened), fnv1aHex("mine"));
}

} // namespace
} // namespace orrinel
