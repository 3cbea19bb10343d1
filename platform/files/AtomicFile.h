#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orrinel::platform {

// Replaces the file whole or not at all: the bytes go to a temporary file in the same folder, are flushed,
// renamed over the target, and the folder is flushed so that the new name survives a crash.
// A new file gets mode 0600; a replaced file keeps the mode it had.
std::error_code writeFileAtomically(const std::string& path, std::string_view bytes);

// The whole file; an error when it is missing or unreadable.
std::error_code readWholeFile(const std::string& path, std::string& bytes);

// The same for a plain file only: ENOENT when nothing is under the path, EISDIR or EINVAL for a folder or
// anything else that is not a plain file (never opened, so a pipe cannot hold the caller), else the error of
// the read.
std::error_code readWholePlainFile(const std::string& path, std::string& bytes);

// Why writeFileAtomically would fail for the path, as far as can be told without writing: a folder or other
// non-file under the name (EISDIR), a file or a folder that may not be written (EACCES and the like).
std::error_code writeProblem(const std::string& path);

// Adds the bytes at the end of the file (made with mode 0600 when missing) and flushes them to the disk
// before returning. A failure leaves the file at its earlier length, so that no half record stays behind for
// the next append to run into.
std::error_code appendDurably(const std::string& path, std::string_view bytes);

// The same without the flush: the bytes reach the disk with the file's next flush (the next appendDurably),
// or may be lost to a crash of the machine before it.
std::error_code appendWithoutFlush(const std::string& path, std::string_view bytes);

// Removes from the folder the temporary files an interrupted writeFileAtomically left ("<name>.XXXXXX" beside
// a name ending in ".json" or ".log"); the names removed. Only for a folder no other process writes into.
std::vector<std::string> removeAtomicWriteLeftovers(const std::string& folder);

// Removes a file; one that is not there is no error.
std::error_code removeFileIfPresent(const std::string& path);

} // namespace orrinel::platform
