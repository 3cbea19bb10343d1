#include "platform/files/AtomicFile.h"

#include "platform/files/ChunkedReader.h"
#include "platform/files/FileDescriptor.h"

#include <cerrno>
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

std::error_code readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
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
