#pragma once

#include "core/foundation/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace orrinel::platform {

enum class EntryType { regular, directory, symbolicLink, other };

// What statx reports about one entry, without following a symbolic link at the end of the path.
struct FileStatus {
    EntryType type = EntryType::other;
    int64_t size = 0;
    std::optional<double> modifiedAtUnix; // seconds since 1970, absent when the file system has none
    std::optional<double> bornAtUnix;
    std::optional<double> changedAtUnix; // the status change time, which every write moves
    uint64_t inode = 0;
    uint64_t device = 0; // major and minor folded; only for telling entries apart within one boot

    friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

Expected<FileStatus, std::error_code> fileStatus(const std::string& path);
// The same for `name` inside the open folder; an empty name asks for the open item itself.
Expected<FileStatus, std::error_code> fileStatusAt(int folder, const std::string& name);

// True when both paths name the same entry (same device and inode), without following final links.
bool isSameEntry(const std::string& a, const std::string& b);

// A text naming the file for as long as it exists, across renames, and not handed to another file soon after
// a delete: the kernel's file handle where the file system gives one, else the inode with its birth time.
std::optional<std::string> fileIdentifier(const std::string& path);
// The same for `name` inside the open folder (never following a link at the name); an empty name asks for
// the folder itself.
std::optional<std::string> fileIdentifierAt(int folder, const std::string& name);

// A text naming the volume that holds the path, stable across reboots and remounts: the file system's UUID,
// else statfs's fsid, else the folder the volume is mounted on; "unknown-volume" when none can be had.
std::string volumeIdentifier(const std::string& path);

} // namespace orrinel::platform
