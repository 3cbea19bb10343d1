#include "platform/files/FileStatus.h"

#include "platform/files/FileDescriptor.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ioctl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Older kernel headers lack the generic file-system UUID request (Linux 6.5); its layout is fixed.
#ifndef FS_IOC_GETFSUUID
struct fsuuid2 {
    uint8_t len;
    uint8_t uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace orrinel::platform {
namespace {

double seconds(const struct statx_timestamp& stamp) {
    return static_cast<double>(stamp.tv_sec) + static_cast<double>(stamp.tv_nsec) / 1e9;
}

std::string hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> fileSystemUuid(const std::string& directory) {
    const FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        return std::nullopt;
    }
    fsuuid2 answer{};
    const int result = ::ioctl(fd.get(), FS_IOC_GETFSUUID, &answer);
    if (result != 0 || answer.len == 0 || answer.len > sizeof(answer.uuid)) {
        return std::nullopt;
    }
    bool allZero = true;
    for (std::size_t i = 0; i < answer.len; ++i) {
        allZero = allZero && answer.uuid[i] == 0;
    }
    if (allZero) {
        return std::nullopt;
    }
    std::string text = hex(answer.uuid, answer.len);
    if (answer.len == 16) {
        text.insert(20, "-");
        text.insert(16, "-");
        text.insert(12, "-");
        text.insert(8, "-");
    }
    return text;
}

std::optional<std::string> mountPoint(const std::string& directory) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        return std::nullopt;
    }
    char* real = ::realpath(directory.c_str(), nullptr);
    if (!real) {
        return std::nullopt;
    }
    std::string path = real;
    std::free(real);
    while (path != "/") {
        const std::string parent = parentOf(path);
        struct stat parentStatus {};
        if (::stat(parent.c_str(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev) {
            break;
        }
        path = parent;
    }
    return path;
}

} // namespace

Expected<FileStatus, std::error_code> fileStatus(const std::string& path) {
    return fileStatusAt(AT_FDCWD, path);
}

Expected<FileStatus, std::error_code> fileStatusAt(int folder, const std::string& name) {
    struct statx raw {};
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_INO;
    const int emptyPath = name.empty() ? AT_EMPTY_PATH : 0;
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPath, mask, &raw) != 0) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    FileStatus status;
    if (raw.stx_mask & STATX_TYPE) {
        switch (raw.stx_mode & S_IFMT) {
        case S_IFREG:
            status.type = EntryType::regular;
            break;
        case S_IFDIR:
            status.type = EntryType::directory;
            break;
        case S_IFLNK:
            status.type = EntryType::symbolicLink;
            break;
        default:
            status.type = EntryType::other;
            break;
        }
    }
    if (raw.stx_mask & STATX_SIZE) {
        status.size = static_cast<int64_t>(raw.stx_size);
    }
    if (raw.stx_mask & STATX_MTIME) {
        status.modifiedAtUnix = seconds(raw.stx_mtime);
    }
    if (raw.stx_mask & STATX_BTIME) {
        status.bornAtUnix = seconds(raw.stx_btime);
    }
    if (raw.stx_mask & STATX_CTIME) {
        status.changedAtUnix = seconds(raw.stx_ctime);
    }
    status.inode = raw.stx_ino;
    status.device = makedev(raw.stx_dev_major, raw.stx_dev_minor);
    return status;
}

bool isSameEntry(const std::string& a, const std::string& b) {
    auto first = fileStatus(a);
    auto second = fileStatus(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

std::optional<std::string> fileIdentifier(const std::string& path) {
    return fileIdentifierAt(AT_FDCWD, path);
}

std::optional<std::string> fileIdentifierAt(int folder, const std::string& name) {
    const int emptyPath = name.empty() ? AT_EMPTY_PATH : 0;
    // MAX_HANDLE_SZ is 128; the handle is a header followed by the file system's opaque bytes.
    alignas(file_handle) std::array<unsigned char, sizeof(file_handle) + 128> storage{};
    auto* handle = reinterpret_cast<file_handle*>(storage.data());
    handle->handle_bytes = 128;
    int mountId = 0;
    if (::name_to_handle_at(folder, name.c_str(), handle, &mountId, emptyPath) == 0) {
        return fmt::format("h{}-{}", handle->handle_type, hex(handle->f_handle, handle->handle_bytes));
    }
    struct statx raw {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | emptyPath,
                STATX_INO | STATX_BTIME, &raw) != 0) {
        return std::nullopt;
    }
    if (raw.stx_mask & STATX_BTIME) {
        return fmt::format("i{}-{}.{:09}", raw.stx_ino, raw.stx_btime.tv_sec, raw.stx_btime.tv_nsec);
    }
    return fmt::format("i{}", raw.stx_ino);
}

std::string volumeIdentifier(const std::string& path) {
    // A directory answers for itself (it may be a mount point); anything else for the folder it lies in.
    auto status = fileStatus(path);
    const std::string directory = status && status->type == EntryType::directory ? path : parentOf(path);
    if (auto uuid = fileSystemUuid(directory)) {
        return *uuid;
    }
    struct statfs info {};
    if (::statfs(directory.c_str(), &info) == 0) {
        unsigned char bytes[sizeof(info.f_fsid)];
        std::memcpy(bytes, &info.f_fsid, sizeof(bytes));
        bool allZero = true;
        for (unsigned char b : bytes) {
            allZero = allZero && b == 0;
        }
        if (!allZero) {
            return "fsid-" + hex(bytes, sizeof(bytes));
        }
    }
    if (auto mount = mountPoint(directory)) {
        return *mount;
    }
    return "unknown-volume";
}

} // namespace orrinel::platform
