#pragma once

#include "core/foundation/Expected.h"
#include "core/model/FileAttributes.h"
#include "core/model/FileIdentity.h"
#include "core/model/FileSystemError.h"
#include "core/model/FileVersion.h"
#include "core/model/FolderAnchor.h"
#include "core/naming/OpenedFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The core's only way to the disk. Locations are absolute paths; a name is always one path component.
// Implementations must be safe to call from any thread; only FileSystemError crosses this seam.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Every field for the item, file or folder. Gone or unreadable: notFound with its name; no identity:
    // failed.
    virtual Expected<FileAttributes, FileSystemError> attributes(const std::filesystem::path& url) const = 0;

    // Changes only the last component and gives the folder's path with the new name. An empty name, one with
    // "/", "." or ".." is refused with failed before anything is touched; a name held by another item with
    // nameTaken, both items unchanged. A rename that only changes letter case must work on a volume that
    // ignores case. A failed rename leaves the item under its old name.
    virtual Expected<std::filesystem::path, FileSystemError> rename(const std::filesystem::path& url,
                                                                    std::string_view newName) = 0;

    // The rename of the engine's own work, which never lands outside the folder it was planned for: the
    // folder is opened without following a link and must still have the anchor's identity (else folderChanged
    // with its path), each folder between it and the file is entered without following links (a link or a
    // missing folder there: notFound), and the item under the old name must still be the version `expected`,
    // the same file with the same size and dates (else fileChanged with its name). `relative` is the file's
    // path below the folder. Otherwise as `rename`, relative to the opened folder; gives the anchor's url
    // joined with the new relative path.
    virtual Expected<std::filesystem::path, FileSystemError>
    renameInside(const FolderAnchor& folder, const std::filesystem::path& relative, std::string_view newName,
                 const FileVersion& expected) = 0;

    // The file reached as `renameInside` reaches it, with the same failures, opened for reading: no byte of
    // anything outside the folder can be read through it. A link or anything but a plain file under the name:
    // notFound; a file that may not be read: permissionDenied. The url of what it gives is the anchor's url
    // joined with `relative`.
    virtual Expected<OpenedFile, FileSystemError> openInside(const FolderAnchor& folder,
                                                             const std::filesystem::path& relative,
                                                             const FileVersion& expected) const = 0;

    // The location with "." and ".." folded and every symbolic link in it replaced by its target, as far as
    // the path exists; components that do not exist are kept as written. Never fails.
    virtual std::string resolvedPath(const std::filesystem::path& url) const = 0;

    // Whether an item exists at exactly this location; never fails.
    virtual bool exists(const std::filesystem::path& url) const = 0;

    // Last components of every entry directly inside the folder, hidden ones and subfolders included, in no
    // particular order. Unreadable: permissionDenied with the folder's path; anything else: failed.
    virtual Expected<std::vector<std::string>, FileSystemError>
    contentsOfDirectory(const std::filesystem::path& folder) const = 0;

    // The item with this identity in the folder or any folder below it; none when nothing matches or the
    // search cannot proceed. Never fails.
    virtual std::optional<std::filesystem::path> locate(const FileIdentity& identity,
                                                        const std::filesystem::path& folder) const = 0;

    // fnv1aHex of the whole file as `openInside` opened it: the very file, from its first byte, never
    // whatever its path leads to by now (a file known by its path alone is read there). May not be read:
    // permissionDenied with its path; other failures: failed.
    virtual Expected<std::string, FileSystemError> digest(const OpenedFile& file) const = 0;
};

} // namespace orrinel
