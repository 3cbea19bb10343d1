#pragma once

#include "core/foundation/Expected.h"

#include <string>
#include <system_error>

namespace orrinel::platform {

// The folder that holds this user's per-session files of the program (the single-instance socket and its
// lock): `$XDG_RUNTIME_DIR/<folderName>` when that variable is an absolute path, else
// `<temporary folder>/<folderName>-<uid>`, so users sharing the temporary folder never share it. Nothing is
// made.
std::string runtimeDirectory(const std::string& folderName);

// Makes the folder with mode 0700 when it is missing, then checks that it is a real directory (not a link)
// owned by this user and open to nobody else. A folder of ours with wider rights is narrowed to 0700; a link,
// a file or someone else's folder is refused with EPERM, since anything placed there could be read, replaced
// or spoofed by its owner.
Expected<std::string, std::error_code> makePrivateDirectory(const std::string& path);

} // namespace orrinel::platform
