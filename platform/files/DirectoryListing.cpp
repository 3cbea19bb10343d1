#include "platform/files/DirectoryListing.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>

namespace orrinel::platform {

Expected<std::vector<std::string>, std::error_code> listDirectory(const std::string& path) {
    // Closed on every way out.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), &::closedir);
    if (!directory) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int failure = errno;
    if (failure != 0) {
        return unexpected(std::error_code(failure, std::system_category()));
    }
    return names;
}

} // namespace orrinel::platform
