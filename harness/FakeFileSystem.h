#pragma once

#include "core/foundation/Date.h"
#include "core/model/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The one in-memory file system, for the UI-test harness and for the tests alike. A table: folders are keys
// (or prefixes of deeper keys), files are entries holding their attributes and a text standing in for their
// bytes; names that differ only in letter case or Unicode normalisation are one name, as on a volume that
// folds both, unless the instance is made with exact names. A folder may be swapped for a symbolic link,
// which resolvedPath follows and renameInside and openInside refuse. Failures can be set per folder, per item
// or for the next rename, and every call of the interface is counted, so a test can see whether the disk was
// touched at all. One instance is shared by whoever seeds it and the rename engine, so every operation runs
// under one lock.
class FakeFileSystem final : public FileSystem {
public:
    struct Entry {
        FileAttributes attributes; // `name` keeps the name exactly as given
        std::string contents;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The flags of a seeded file, in the order the seeding call takes them.
    struct Flags {
        bool isDownloading = false;
        bool isUbiquitousPlaceholder = false;
        bool isDirectory = false;
        bool isPackage = false;
        bool isSymbolicLink = false;
    };

    // How names compare: folded like a volume that folds case and normalisation (the default), or byte for
    // byte like most Linux file systems.
    enum class Names { folded, exact };

    explicit FakeFileSystem(Names names = Names::folded) : m_names(names) {}
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

    // Seeds a file (replacing one whose name folds alike) with a new identity; gives the folder with the name
    // appended.
    std::filesystem::path addFile(std::string_view name, const std::filesystem::path& folder, int64_t size,
                                  Date modifiedAt, std::string contents, Flags flags);
    std::filesystem::path addFile(std::string_view name, const std::filesystem::path& folder, int64_t size,
                                  Date modifiedAt, std::string contents) {
        return addFile(name, folder, size, modifiedAt, std::move(contents), Flags{});
    }
    // Seeds a file at a path with the given identity and a default date.
    void addFile(const std::filesystem::path& path, FileIdentity identity, std::string contents = {});
    // Makes an empty folder.
    void addFolder(const std::filesystem::path& path);
    // Adds or replaces a file with these bytes (its size follows them); a replaced file keeps its identity.
    void write(const std::filesystem::path& path, std::string contents, Date modifiedAt);
    // Another program writes a new file under the name: same bytes, a new identity.
    void replaceWithNewFile(const std::filesystem::path& path);
    // Removes a file; a folder whose last file goes stays a folder.
    void remove(const std::filesystem::path& path);
    // Puts a symbolic link to `target` where the folder was; the folder and its files leave the table.
    void replaceFolderWithLink(const std::filesystem::path& folder, const std::filesystem::path& target);
    void failListing(const std::filesystem::path& folder, FileSystemError error);
    void failAttributes(const std::filesystem::path& path, FileSystemError error);
    // Calls made through the FileSystem interface so far.
    int calls() const;

    // Moves a file between folders under the name as given, keeping identity and contents; none when the
    // source folder holds no such file.
    std::optional<std::filesystem::path> moveFile(std::string_view name, const std::filesystem::path& from,
                                                  const std::filesystem::path& to);
    // Removes a file; a folder whose last file goes stays a folder.
    void removeFile(std::string_view name, const std::filesystem::path& folder);
    // Every file's contents under its folder key, "/" and its name.
    std::map<std::string, std::string> contentsByPath() const;

    // A pending failure is thrown by the next rename, whatever it asks for, and then forgotten.
    void setFailNextRename(std::optional<FileSystemError> error);
    std::optional<FileSystemError> failNextRename() const;
    // Folder keys whose listing is refused with permissionDenied and which locate skips.
    void setUnreadableDirectories(std::set<std::string> folderKeys);
    std::set<std::string> unreadableDirectories() const;

    Expected<FileAttributes, FileSystemError> attributes(const std::filesystem::path& url) const override;
    Expected<std::filesystem::path, FileSystemError> rename(const std::filesystem::path& url,
                                                            std::string_view newName) override;
    Expected<std::filesystem::path, FileSystemError> renameInside(const FolderAnchor& folder,
                                                                  const std::filesystem::path& relative,
                                                                  std::string_view newName,
                                                                  const FileVersion& expected) override;
    // Without a descriptor: an extractor reads it by its name; `digest` reads the file that was opened.
    Expected<OpenedFile, FileSystemError> openInside(const FolderAnchor& folder,
                                                     const std::filesystem::path& relative,
                                                     const FileVersion& expected) const override;
    std::string resolvedPath(const std::filesystem::path& url) const override;
    bool exists(const std::filesystem::path& url) const override;
    Expected<std::vector<std::string>, FileSystemError>
    contentsOfDirectory(const std::filesystem::path& folder) const override;
    std::optional<std::filesystem::path> locate(const FileIdentity& identity,
                                                const std::filesystem::path& folder) const override;
    // Of an opened file: the file with the identity it was opened with, wherever it now lies, or, when it
    // left the table (its folder moved away or swapped for a link), its bytes as they were at the opening, as
    // a descriptor still reads them. Of a file known by its path alone: the file there.
    Expected<std::string, FileSystemError> digest(const OpenedFile& file) const override;

    // The path of a folder with "." and ".." resolved and without a trailing "/".
    static std::string folderKey(const std::filesystem::path& folder);
    // Names that differ only in letter case or Unicode normalisation share one key, unless names are exact.
    std::string fileKey(std::string_view name) const;

private:
    using Table = std::map<std::string, Entry>;
    // What an opened file keeps of the file it was opened on.
    struct Opened {
        FileIdentity identity;
        std::string contents;
    };

    const Entry* entry_locked(const std::filesystem::path& url) const;
    Expected<std::filesystem::path, FileSystemError> rename_locked(const std::filesystem::path& url,
                                                                   std::string_view newName);
    std::string resolved_locked(const std::string& key) const;
    // The path of the file at `relative` below the anchored folder, reached as renameInside says.
    Expected<std::filesystem::path, FileSystemError> inside_locked(const FolderAnchor& folder,
                                                                   const std::filesystem::path& relative,
                                                                   const FileVersion& expected) const;
    bool isFolder_locked(const std::string& key) const;
    static FileAttributes folderAttributes(const std::string& key);

    const Names m_names = Names::folded;
    mutable std::mutex m_mutex;
    std::map<std::string, Table> m_directories;
    std::optional<FileSystemError> m_failNextRename;
    std::set<std::string> m_unreadableDirectories;
    std::map<std::string, FileSystemError> m_listingFailures;   // by folder key
    std::map<std::string, FileSystemError> m_attributeFailures; // by standardized path
    std::map<std::string, std::string> m_links;                 // folder key -> target folder key
    mutable int m_calls = 0;
};

} // namespace orrinel
