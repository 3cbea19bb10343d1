#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace orrinel::platform {

// Replaces the file whole or not at all: the bytes go to a temporary file in the same folder, are flushed,
// renamed over the target, and the folder is flushed so that the new name survives a crash.
// A new file gets mode 0600; a replaced file keeps the mode it had.
std::error_code writeFileAtomically(const std::string& path, std::string_view bytes);

// The whole file; an error when it is missing or unreadable.
std::error_code readWholeFile(const std::string& path, std::string& bytes);

// Why writeFileAtomically would fail for the path, as far as can be told without writing: a folder or other
// non-file under the name (EISDIR), a file or a folder that may not be written (EACCES and the like).
std::error_code writeProblem(const std::string& path);

// Removes a file; one that is not there is no error.
std::error_code removeFileIfPresent(const std::string& path);

} // namespace orrinel::platform
