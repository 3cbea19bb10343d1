#pragma once

#include "core/foundation/Expected.h"
#include "platform/files/FileDescriptor.h"

#include <string>
#include <system_error>

namespace orrinel::platform {

// An exclusive advisory lock on one file, held while the object lives. The kernel drops it when the holder
// dies, however it dies, so a lock left behind by a crash never blocks the next holder.
class ExclusiveFileLock {
public:
    // Opens (or makes, mode 0600) the file and takes the lock without waiting. A lock held by anyone else,
    // in this process or another, fails with std::errc::resource_unavailable_try_again.
    static Expected<ExclusiveFileLock, std::error_code> tryAcquire(const std::string& path);

    ExclusiveFileLock(ExclusiveFileLock&&) noexcept = default;
    ExclusiveFileLock& operator=(ExclusiveFileLock&&) noexcept = default;

    bool isHeld() const { return m_descriptor.isOpen(); }

private:
    explicit ExclusiveFileLock(FileDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}

    // Closing the descriptor releases the lock.
    FileDescriptor m_descriptor;
};

} // namespace orrinel::platform
