#include "platform/files/PrivateDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel::platform {

std::string runtimeDirectory(const std::string& folderName) {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
        std::string base = value;
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        return base + "/" + folderName;
    }
    std::error_code ignored;
    std::string temporary = std::filesystem::temp_directory_path(ignored).string();
    if (temporary.empty()) {
        temporary = "/tmp";
    }
    return temporary + "/" + folderName + "-" + std::to_string(::geteuid());
}

Expected<std::string, std::error_code> makePrivateDirectory(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return unexpected(std::error_code(EINVAL, std::system_category()));
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return unexpected(std::error_code(EPERM, std::system_category()));
    }
    if ((status.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    return path;
}

} // namespace orrinel::platform
