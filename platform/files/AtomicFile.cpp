#include "platform/files/AtomicFile.h"

#include "platform/files/ChunkedReader.h"
#include "platform/files/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

std::error_code lastError() {
    return {errno, std::system_category()};
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace

std::error_code writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return lastError();
    }
    auto fail = [&](std::error_code failure) {
        fd.reset();
        ::unlink(temporary.c_str());
        return failure;
    };
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return fail(lastError());
    }
    if (auto failure = writeAll(fd.get(), bytes)) {
        return fail(failure);
    }
    if (::fsync(fd.get()) != 0) {
        return fail(lastError());
    }
    if (fd.close() != 0) {
        return fail(lastError());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const auto failure = lastError();
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename is only durable once the folder's entry is on disk.
    if (const FileDescriptor folder(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder) {
        ::fsync(folder.get());
    }
    return {};
}

namespace {

enum class Flush { now, withTheNext };

std::error_code append(const std::string& path, std::string_view bytes, Flush flush) {
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) {
        return lastError();
    }
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) {
        return lastError();
    }
    if (!S_ISREG(before.st_mode)) {
        return std::make_error_code(S_ISDIR(before.st_mode) ? std::errc::is_a_directory
                                                            : std::errc::invalid_argument);
    }
    std::error_code failure = writeAll(fd.get(), bytes);
    if (!failure && flush == Flush::now && ::fdatasync(fd.get()) != 0) {
        failure = lastError();
    }
    if (failure) {
        // A full disk may have taken part of the record.
        if (::ftruncate(fd.get(), before.st_size) == 0 && flush == Flush::now) {
            ::fdatasync(fd.get());
        }
        return failure;
    }
    if (before.st_size == 0 && flush == Flush::now) {
        // A new file's name must survive a crash as well as its bytes.
        if (const FileDescriptor folder(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            folder) {
            ::fsync(folder.get());
        }
    }
    return {};
}

} // namespace

std::error_code appendDurably(const std::string& path, std::string_view bytes) {
    return append(path, bytes, Flush::now);
}

std::error_code appendWithoutFlush(const std::string& path, std::string_view bytes) {
    return append(path, bytes, Flush::withTheNext);
}

std::vector<std::string> removeAtomicWriteLeftovers(const std::string& folder) {
    std::vector<std::string> removed;
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) {
        return removed;
    }
    DIR* listing = ::fdopendir(::dup(directory.get()));
    if (!listing) {
        return removed;
    }
    // mkostemp's six characters follow the target's name and a dot.
    const auto isLeftover = [](std::string_view name) {
        constexpr std::size_t suffix = 7;
        if (name.size() <= suffix || name[name.size() - suffix] != '.') {
            return false;
        }
        const std::string_view target = name.substr(0, name.size() - suffix);
        if (!target.ends_with(".json") && !target.ends_with(".log")) {
            return false;
        }
        return std::ranges::all_of(name.substr(name.size() - suffix + 1),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    };
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        struct stat status {};
        if (!isLeftover(name) ||
            ::fstatat(directory.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        if (::unlinkat(directory.get(), entry->d_name, 0) == 0) {
            removed.emplace_back(name);
        }
    }
    ::closedir(listing);
    return removed;
}

std::error_code readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    return readInChunks(path, [&](std::string_view chunk) { bytes.append(chunk); });
}

std::error_code readWholePlainFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return lastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return std::make_error_code(S_ISDIR(status.st_mode) ? std::errc::is_a_directory
                                                            : std::errc::invalid_argument);
    }
    // Read whole at once rather than grown piece by piece: a log can be tens of megabytes.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    return readInChunks(path, [&](std::string_view chunk) { bytes.append(chunk); });
}

std::error_code writeProblem(const std::string& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return std::make_error_code(std::errc::is_a_directory);
        }
        if (::access(path.c_str(), W_OK) != 0) {
            return lastError();
        }
    } else if (errno != ENOENT) {
        return lastError();
    }
    // The new file is made beside the old one and renamed over it.
    if (::access(parentOf(path).c_str(), W_OK | X_OK) != 0) {
        return lastError();
    }
    return {};
}

std::error_code removeFileIfPresent(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        if (errno == EISDIR || errno == EPERM) {
            // A folder under the name is removed when it is empty, as a plain removal of the item would.
            if (::rmdir(path.c_str()) == 0) {
                return {};
            }
        }
        return lastError();
    }
    return {};
}

} // namespace orrinel::platform
