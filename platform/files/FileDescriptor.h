#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace orrinel::platform {

// Owns one open file descriptor and closes it exactly once, so no early return can leak it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    explicit operator bool() const { return isOpen(); }

    // Gives up ownership without closing.
    int release() { return std::exchange(m_fd, -1); }

    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

    // Closes now and reports the close's own failure (a write-back error surfaces here).
    int close() {
        const int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd = -1;
};

// Where a reader opens a file this process holds open as `descriptor`: its path in /proc, which leads to that
// very file from its first byte whatever became of its name since (never to another file under that name);
// `path` for a file with no descriptor, known by its path alone.
inline std::filesystem::path readablePath(std::optional<int> descriptor, const std::filesystem::path& path) {
    if (descriptor) {
        return "/proc/self/fd/" + std::to_string(*descriptor);
    }
    return path;
}

} // namespace orrinel::platform
