#include "platform/files/Renaming.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::error_code lastError() {
    return {errno, std::system_category()};
}

std::error_code renameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return lastError();
    }
    // The file system does not know the flag: link() refuses an existing target just as well.
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0) {
        return lastError();
    }
    if (::unlinkat(fromFolder, from, 0) != 0) {
        const std::error_code failure = lastError();
        ::unlinkat(toFolder, to, 0);
        return failure;
    }
    return {};
}

} // namespace

std::error_code renameWithoutReplacing(const std::string& from, const std::string& to) {
    return renameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

std::error_code renameWithoutReplacingAt(const FileDescriptor& folder, const std::string& from,
                                         const std::string& to) {
    if (from.find('/') != std::string::npos || to.find('/') != std::string::npos) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return renameAt(folder.get(), from.c_str(), folder.get(), to.c_str());
}

Expected<FileDescriptor, std::error_code> openFolderWithoutFollowing(const std::string& path) {
    FileDescriptor folder(::open(path.c_str(), folderFlags));
    if (!folder) {
        return unexpected(lastError());
    }
    return folder;
}

Expected<FileDescriptor, std::error_code> openFolderBelow(const FileDescriptor& folder,
                                                          std::string_view relative) {
    FileDescriptor current(::openat(folder.get(), ".", folderFlags));
    if (!current) {
        return unexpected(lastError());
    }
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // Never climb out of the folder the walk started from.
            return unexpected(std::make_error_code(std::errc::invalid_argument));
        }
        FileDescriptor next(::openat(current.get(), part.c_str(), folderFlags));
        if (!next) {
            return unexpected(lastError());
        }
        current = std::move(next);
    }
    return current;
}

Expected<FileDescriptor, std::error_code> openFileForReadingAt(const FileDescriptor& folder,
                                                               const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    // Not blocking: a pipe put under the name would otherwise hold the open until someone writes to it.
    FileDescriptor file(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        return unexpected(lastError());
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return unexpected(lastError());
    }
    if (!S_ISREG(status.st_mode)) {
        return unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return unexpected(lastError());
    }
    return file;
}

} // namespace orrinel::platform
