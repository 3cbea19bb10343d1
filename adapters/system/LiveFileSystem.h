#pragma once

#include "core/model/FileSystem.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/Mover.h"

#include <map>
#include <memory>
#include <mutex>

namespace orrinel {

// The core's files on the real disk. Keeps no state between calls; safe from any thread.
// Renames never replace an existing file; attributes never follow a symbolic link at the end of the path.
class LiveFileSystem : public FileSystem {
public:
    // The search of `locate` gives up after this many examined entries.
    static constexpr int defaultLocateLimit = 20000;

    explicit LiveFileSystem(std::shared_ptr<platform::Mover> mover = std::make_shared<platform::LiveMover>(),
                            int locateLimit = defaultLocateLimit);

    Expected<FileAttributes, FileSystemError> attributes(const std::filesystem::path& url) const override;
    Expected<std::filesystem::path, FileSystemError> rename(const std::filesystem::path& url,
                                                            std::string_view newName) override;
    Expected<std::filesystem::path, FileSystemError> renameInside(const FolderAnchor& folder,
                                                                  const std::filesystem::path& relative,
                                                                  std::string_view newName,
                                                                  const FileVersion& expected) override;
    Expected<OpenedFile, FileSystemError> openInside(const FolderAnchor& folder,
                                                     const std::filesystem::path& relative,
                                                     const FileVersion& expected) const override;
    std::string resolvedPath(const std::filesystem::path& url) const override;
    bool exists(const std::filesystem::path& url) const override;
    Expected<std::vector<std::string>, FileSystemError>
    contentsOfDirectory(const std::filesystem::path& folder) const override;
    std::optional<std::filesystem::path> locate(const FileIdentity& identity,
                                                const std::filesystem::path& folder) const override;
    // Through the file's descriptor: the very file that was opened, from its first byte.
    Expected<std::string, FileSystemError> digest(const OpenedFile& file) const override;

    // The identity of the item at a path: its lasting file identifier on its volume.
    static Expected<FileIdentity, FileSystemError> identity(const std::filesystem::path& url);

private:
    // The folder that holds the file at `relative` below the anchored folder, reached as renameInside says.
    Expected<platform::FileDescriptor, FileSystemError>
    folderInside(const FolderAnchor& folder, const std::filesystem::path& relative) const;
    Expected<void, FileSystemError> move(const std::filesystem::path& from,
                                         const std::filesystem::path& to) const;

    // The volume of an item on the device, asked of the system once per device: finding it opens a folder and
    // asks the file system, which at every event and settle check cost more than the rest of the attributes.
    std::string volumeOf(uint64_t device, const std::filesystem::path& url) const;

    std::shared_ptr<platform::Mover> m_mover;
    int m_locateLimit;
    mutable std::mutex m_volumesMutex;
    mutable std::map<uint64_t, std::string> m_volumes; // by device number, guarded by m_volumesMutex
};

} // namespace orrinel
