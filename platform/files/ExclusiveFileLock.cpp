#include "platform/files/ExclusiveFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace orrinel::platform {

Expected<ExclusiveFileLock, std::error_code> ExclusiveFileLock::tryAcquire(const std::string& path) {
    FileDescriptor descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!descriptor) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    // flock, not fcntl locks: a flock belongs to the open file, so a second open in the same process is
    // refused too, and closing an unrelated descriptor of the file does not drop it.
    while (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const int failure = errno == EWOULDBLOCK ? EAGAIN : errno;
        return unexpected(std::error_code(failure, std::system_category()));
    }
    return ExclusiveFileLock(std::move(descriptor));
}

} // namespace orrinel::platform
