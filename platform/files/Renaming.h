#pragma once

#include "core/foundation/Expected.h"
#include "platform/files/FileDescriptor.h"

#include <string>
#include <string_view>
#include <system_error>

namespace orrinel::platform {

// Moves an entry to a new path and never replaces what is already there: renameat2 with RENAME_NOREPLACE, or,
// where the file system lacks the flag, a hard link to the new path followed by removing the old one.
// An occupied target gives EEXIST; the check and the move are one step, so no other program can slip in.
std::error_code renameWithoutReplacing(const std::string& from, const std::string& to);

// The same between two names of one folder given by its descriptor; names are single components.
std::error_code renameWithoutReplacingAt(const FileDescriptor& folder, const std::string& from,
                                         const std::string& to);

// Opens a folder without following a symbolic link at its last component (ELOOP or ENOTDIR when the path
// is a link or no folder now).
Expected<FileDescriptor, std::error_code> openFolderWithoutFollowing(const std::string& path);

// Enters each "/"-separated component of `relative` below `folder` without following links; an empty text
// gives a second descriptor of `folder` itself. A component that is a link gives ELOOP or ENOTDIR.
Expected<FileDescriptor, std::error_code> openFolderBelow(const FileDescriptor& folder,
                                                          std::string_view relative);

// Opens the plain file `name` inside the open folder for reading, without following a link at the name
// (ELOOP) and without waiting for a pipe or device to answer: anything but a plain file there gives EINVAL.
Expected<FileDescriptor, std::error_code> openFileForReadingAt(const FileDescriptor& folder,
                                                               const std::string& name);

} // namespace orrinel::platform
