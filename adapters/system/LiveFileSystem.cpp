#include "adapters/system/LiveFileSystem.h"

#include "core/foundation/Fnv.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/foundation/Uuid.h"
#include "platform/files/ChunkedReader.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileStatus.h"
#include "platform/files/PathResolution.h"
#include "platform/files/Renaming.h"

#include <cerrno>
#include <utility>

namespace orrinel {
namespace {

constexpr std::string_view category = "filesystem";

// The moment the system uses for "no date": 0001-01-01 00:00:00 UTC.
constexpr Date distantPast{-63114076800.0};

std::string lastComponent(const std::filesystem::path& url) {
    std::string path = url.string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::filesystem::path parentOf(const std::filesystem::path& url) {
    std::string path = url.string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return std::filesystem::path(path).parent_path();
}

bool isPermissionError(const std::error_code& failure) {
    return failure.value() == EACCES || failure.value() == EPERM;
}

bool isValidName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// A failed move between two names of one open folder, told as the seam tells it.
FileSystemError moveError(const std::error_code& failure, const std::string& from, const std::string& to) {
    switch (failure.value()) {
    case EEXIST:
    case ENOTEMPTY:
        return FileSystemError::nameTaken(to);
    case ENOENT:
    case ENOTDIR:
        return FileSystemError::notFound(from);
    default:
        if (isPermissionError(failure)) {
            return FileSystemError::permissionDenied(from);
        }
        return FileSystemError::failed(failure.message());
    }
}

Date dateOf(const std::optional<double>& unixSeconds) {
    return unixSeconds ? Date::fromUnix(*unixSeconds) : distantPast;
}

// Whether an entry is still the version taken from its attributes: the same file, neither written anew nor
// over. Dates are compared as the attributes give them, so exactly.
bool isVersion(const platform::FileStatus& status, const std::string& fileID, const FileVersion& expected) {
    return fileID == expected.identity.fileID && status.size == expected.size &&
           dateOf(status.modifiedAtUnix) == expected.modifiedAt &&
           dateOf(status.changedAtUnix) == expected.changedAt;
}

} // namespace

LiveFileSystem::LiveFileSystem(std::shared_ptr<platform::Mover> mover, int locateLimit)
    : m_mover(std::move(mover)), m_locateLimit(locateLimit) {}

Expected<FileIdentity, FileSystemError> LiveFileSystem::identity(const std::filesystem::path& url) {
    auto fileID = platform::fileIdentifier(url.string());
    if (!fileID) {
        return unexpected(FileSystemError::failed("no identity for " + lastComponent(url)));
    }
    return FileIdentity{std::move(*fileID), platform::volumeIdentifier(url.string())};
}

Expected<FileAttributes, FileSystemError> LiveFileSystem::attributes(const std::filesystem::path& url) const {
    const std::string name = lastComponent(url);
    auto status = platform::fileStatus(url.string());
    if (!status) {
        log::notice(category, "attributes failed: {} — {}", name, status.error().message());
        return unexpected(FileSystemError::notFound(name));
    }
    auto fileID = platform::fileIdentifier(url.string());
    if (!fileID) {
        return unexpected(FileSystemError::failed("no identity for " + name));
    }
    FileAttributes attributes;
    attributes.name = name;
    attributes.isDirectory = status->type == platform::EntryType::directory;
    attributes.size = attributes.isDirectory ? 0 : status->size;
    attributes.modifiedAt = dateOf(status->modifiedAtUnix);
    attributes.changedAt = dateOf(status->changedAtUnix);
    attributes.kind = FileKind::fromFileName(name);
    attributes.identity = FileIdentity{std::move(*fileID), volumeOf(status->device, url)};
    attributes.isSymbolicLink = status->type == platform::EntryType::symbolicLink;
    // A leading dot is what hides a name on Linux; packages, cloud placeholders and downloads have no meaning
    // here.
    attributes.isHidden = !name.empty() && name.front() == '.';
    return attributes;
}

std::string LiveFileSystem::volumeOf(uint64_t device, const std::filesystem::path& url) const {
    {
        std::lock_guard lock(m_volumesMutex);
        if (auto known = m_volumes.find(device); known != m_volumes.end()) {
            return known->second;
        }
    }
    std::string volume = platform::volumeIdentifier(url.string());
    std::lock_guard lock(m_volumesMutex);
    return m_volumes.try_emplace(device, std::move(volume)).first->second;
}

Expected<void, FileSystemError> LiveFileSystem::move(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) const {
    const std::error_code failure = m_mover->move(from.string(), to.string());
    if (!failure) {
        return {};
    }
    switch (failure.value()) {
    case EEXIST:
    case ENOTEMPTY:
        return unexpected(FileSystemError::nameTaken(lastComponent(to)));
    case ENOENT:
    case ENOTDIR:
        return unexpected(FileSystemError::notFound(lastComponent(from)));
    default:
        if (isPermissionError(failure)) {
            return unexpected(FileSystemError::permissionDenied(lastComponent(from)));
        }
        return unexpected(FileSystemError::failed(failure.message()));
    }
}

Expected<std::filesystem::path, FileSystemError> LiveFileSystem::rename(const std::filesystem::path& url,
                                                                        std::string_view newName) {
    if (newName.empty() || newName.find('/') != std::string_view::npos || newName == "." || newName == "..") {
        return unexpected(FileSystemError::failed("not a filename: " + std::string(newName)));
    }
    const std::string oldName = lastComponent(url);
    const std::filesystem::path target = parentOf(url) / std::string(newName);

    // Only a folder that folds case needs the detour: there the new spelling already names the file itself.
    const bool caseOnly = oldName != newName && text::lowercased(oldName) == text::lowercased(newName) &&
                          m_mover->isSameEntry(url.string(), target.string());
    if (!caseOnly) {
        if (auto moved = move(url, target); !moved) {
            return unexpected(moved.error());
        }
        return target;
    }

    const std::filesystem::path temporary = parentOf(url) / (".orrinel-" + Uuid::random().string());
    if (auto moved = move(url, temporary); !moved) {
        return unexpected(moved.error());
    }
    auto moved = move(temporary, target);
    if (moved) {
        return target;
    }
    if (auto back = move(temporary, url); !back) {
        // The file now sits under a hidden name that nothing else records: say where it is.
        log::error(
            category,
            "case-only rename stranded {} as {}: the move to {} failed ({}) and so did the move back ({})",
            url.string(), temporary.string(), std::string(newName), moved.error().text, back.error().text);
    }
    return unexpected(moved.error());
}

Expected<platform::FileDescriptor, FileSystemError>
LiveFileSystem::folderInside(const FolderAnchor& folder, const std::filesystem::path& relative) const {
    // The folder by its registered path, its last component not followed, then checked to be the registered
    // folder: a folder replaced by a link or by another folder anywhere on its path fails here, and every
    // step below works on this descriptor, so nothing can lead elsewhere.
    auto root = platform::openFolderWithoutFollowing(folder.url.string());
    if (!root) {
        if (isPermissionError(root.error())) {
            return unexpected(FileSystemError::permissionDenied(folder.url.string()));
        }
        return unexpected(FileSystemError::folderChanged(folder.url.string()));
    }
    // The descriptor pins the volume, so the file part of an identity is what tells items apart here.
    if (platform::fileIdentifierAt(root->get(), "") != folder.identity.fileID) {
        return unexpected(FileSystemError::folderChanged(folder.url.string()));
    }
    auto parent = platform::openFolderBelow(*root, parentOf(relative).string());
    if (!parent) {
        if (isPermissionError(parent.error())) {
            return unexpected(FileSystemError::permissionDenied(parentOf(relative).string()));
        }
        return unexpected(FileSystemError::notFound(lastComponent(relative)));
    }
    return std::move(*parent);
}

Expected<std::filesystem::path, FileSystemError>
LiveFileSystem::renameInside(const FolderAnchor& folder, const std::filesystem::path& relative,
                             std::string_view newName, const FileVersion& expected) {
    if (!isValidName(newName)) {
        return unexpected(FileSystemError::failed("not a filename: " + std::string(newName)));
    }
    const std::string oldName = lastComponent(relative);
    if (!isValidName(oldName) || relative.is_absolute()) {
        return unexpected(FileSystemError::failed("not a path below the folder: " + relative.string()));
    }
    auto parent = folderInside(folder, relative);
    if (!parent) {
        if (parent.error().kind == FileSystemError::Kind::folderChanged) {
            log::notice(category, "watched folder changed before a rename: {}", folder.url.string());
        }
        return unexpected(parent.error());
    }
    const auto current = platform::fileIdentifierAt(parent->get(), oldName);
    const auto status = platform::fileStatusAt(parent->get(), oldName);
    if (!current || !status) {
        return unexpected(FileSystemError::notFound(oldName));
    }
    if (!isVersion(*status, *current, expected)) {
        return unexpected(FileSystemError::fileChanged(oldName));
    }
    const std::string target(newName);
    const std::filesystem::path renamed = folder.url / parentOf(relative) / target;

    auto sameEntry = [&](const std::string& a, const std::string& b) {
        auto first = platform::fileStatusAt(parent->get(), a);
        auto second = platform::fileStatusAt(parent->get(), b);
        return first && second && first->device == second->device && first->inode == second->inode;
    };
    const bool caseOnly = oldName != target && text::lowercased(oldName) == text::lowercased(target) &&
                          sameEntry(oldName, target);
    if (!caseOnly) {
        if (auto failure = platform::renameWithoutReplacingAt(*parent, oldName, target)) {
            return unexpected(moveError(failure, oldName, target));
        }
        return renamed;
    }
    const std::string temporary = ".orrinel-" + Uuid::random().string();
    if (auto failure = platform::renameWithoutReplacingAt(*parent, oldName, temporary)) {
        return unexpected(moveError(failure, oldName, temporary));
    }
    const auto failure = platform::renameWithoutReplacingAt(*parent, temporary, target);
    if (!failure) {
        return renamed;
    }
    if (auto back = platform::renameWithoutReplacingAt(*parent, temporary, oldName)) {
        log::error(category,
                   "case-only rename stranded {} as {} in {}: the move to {} failed ({}) and so did the move "
                   "back ({})",
                   oldName, temporary, (folder.url / parentOf(relative)).string(), target, failure.message(),
                   back.message());
    }
    return unexpected(moveError(failure, temporary, target));
}

Expected<OpenedFile, FileSystemError> LiveFileSystem::openInside(const FolderAnchor& folder,
                                                                 const std::filesystem::path& relative,
                                                                 const FileVersion& expected) const {
    const std::string name = lastComponent(relative);
    if (!isValidName(name) || relative.is_absolute()) {
        return unexpected(FileSystemError::failed("not a path below the folder: " + relative.string()));
    }
    auto parent = folderInside(folder, relative);
    if (!parent) {
        return unexpected(parent.error());
    }
    auto opened = platform::openFileForReadingAt(*parent, name);
    if (!opened) {
        if (isPermissionError(opened.error())) {
            return unexpected(FileSystemError::permissionDenied(name));
        }
        return unexpected(FileSystemError::notFound(name));
    }
    // Taken from what was opened: the file read is the version the engine checked, or it is not read.
    const auto current = platform::fileIdentifierAt(opened->get(), "");
    const auto status = platform::fileStatusAt(opened->get(), "");
    if (!current || !status || !isVersion(*status, *current, expected)) {
        return unexpected(FileSystemError::fileChanged(name));
    }
    const int descriptor = opened->get();
    auto keeper = std::make_shared<const platform::FileDescriptor>(std::move(*opened));
    return OpenedFile(folder.url / relative, descriptor, std::move(keeper));
}

std::string LiveFileSystem::resolvedPath(const std::filesystem::path& url) const {
    return platform::resolvedPath(url.string());
}

bool LiveFileSystem::exists(const std::filesystem::path& url) const {
    return static_cast<bool>(platform::fileStatus(url.string()));
}

Expected<std::vector<std::string>, FileSystemError>
LiveFileSystem::contentsOfDirectory(const std::filesystem::path& folder) const {
    auto names = platform::listDirectory(folder.string());
    if (!names) {
        log::notice(category, "contentsOfDirectory failed: {} — {}", folder.string(),
                    names.error().message());
        if (isPermissionError(names.error())) {
            return unexpected(FileSystemError::permissionDenied(folder.string()));
        }
        return unexpected(FileSystemError::failed(names.error().message()));
    }
    return std::move(*names);
}

std::optional<std::filesystem::path> LiveFileSystem::locate(const FileIdentity& identity,
                                                            const std::filesystem::path& folder) const {
    // Depth first, each folder's entries in the order the file system gives them; hidden entries are skipped
    // and never entered, links never followed.
    struct Level {
        std::string directory;
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    auto root = platform::listDirectory(folder.string());
    if (!root) {
        return std::nullopt;
    }
    std::vector<Level> stack;
    stack.push_back({folder.string(), std::move(*root), 0});
    int examined = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.names.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& name = level.names[level.next++];
        if (name.front() == '.') {
            continue;
        }
        if (examined == m_locateLimit) {
            return std::nullopt;
        }
        ++examined;
        const std::string path = (level.directory == "/" ? "" : level.directory) + "/" + name;
        auto status = platform::fileStatus(path);
        if (!status) {
            continue;
        }
        if (status->type == platform::EntryType::directory) {
            if (auto names = platform::listDirectory(path)) {
                stack.push_back({path, std::move(*names), 0});
            }
            continue;
        }
        // The volume is only asked for once the file part matches; the answer is the same.
        auto fileID = platform::fileIdentifier(path);
        if (fileID && *fileID == identity.fileID && platform::volumeIdentifier(path) == identity.volumeID) {
            return std::filesystem::path(path);
        }
    }
    return std::nullopt;
}

Expected<std::string, FileSystemError> LiveFileSystem::digest(const OpenedFile& file) const {
    // Opened anew, not read through the shared descriptor, whose offset another reader may have moved.
    const std::string readable = platform::readablePath(file.descriptor(), file.url()).string();
    uint64_t hash = fnv1a({});
    const auto failure =
        platform::readInChunks(readable, [&](std::string_view chunk) { hash = fnv1a(chunk, hash); });
    if (failure) {
        if (isPermissionError(failure)) {
            return unexpected(FileSystemError::permissionDenied(file.url().string()));
        }
        return unexpected(FileSystemError::failed(failure.message()));
    }
    return hexDigest(hash);
}

} // namespace orrinel
