#include "platform/files/ChunkedReader.h"

#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace orrinel::platform {

std::error_code readInChunks(const std::string& path, const std::function<void(std::string_view)>& consume,
                             std::size_t chunkSize) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        return {errno, std::system_category()};
    }
    std::vector<char> buffer(chunkSize == 0 ? 1 : chunkSize);
    std::error_code failure;
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = {errno, std::system_category()};
            break;
        }
        if (count == 0) {
            break;
        }
        consume(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    return failure;
}

} // namespace orrinel::platform
