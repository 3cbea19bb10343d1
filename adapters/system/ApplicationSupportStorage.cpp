#include "adapters/system/ApplicationSupportStorage.h"

#include "core/foundation/Log.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Renaming.h"
#include "platform/files/XdgDirectories.h"

#include <fmt/format.h>

namespace orrinel {
namespace {

StorageError storageError(std::string_view name, const std::error_code& failure) {
    return StorageError{fmt::format("{}: {}", name, failure.message())};
}

} // namespace

Expected<ApplicationSupportStorage, std::error_code>
ApplicationSupportStorage::create(std::string_view folderName) {
    auto directory = platform::makeApplicationSupportDirectory(folderName);
    if (!directory) {
        return unexpected(directory.error());
    }
    for (const std::string& leftover : platform::removeAtomicWriteLeftovers(*directory)) {
        log::notice("storage", "removed {}, left by a write that was cut short", leftover);
    }
    return ApplicationSupportStorage(std::move(*directory));
}

std::string ApplicationSupportStorage::pathOf(std::string_view name) const {
    return m_directory + "/" + std::string(name);
}

std::optional<std::string> ApplicationSupportStorage::read(std::string_view name) {
    std::string bytes;
    if (platform::readWholeFile(pathOf(name), bytes)) {
        return std::nullopt;
    }
    return bytes;
}

Expected<std::optional<std::string>, StorageError>
ApplicationSupportStorage::readIfPresent(std::string_view name) {
    std::string bytes;
    if (auto failure = platform::readWholePlainFile(pathOf(name), bytes)) {
        if (failure == std::errc::no_such_file_or_directory) {
            return std::optional<std::string>();
        }
        return unexpected(storageError(name, failure));
    }
    return std::optional<std::string>(std::move(bytes));
}

Expected<void, StorageError> ApplicationSupportStorage::rename(std::string_view name,
                                                               std::string_view newName) {
    if (auto failure = platform::renameWithoutReplacing(pathOf(name), pathOf(newName))) {
        return unexpected(storageError(name, failure));
    }
    return {};
}

Expected<void, StorageError> ApplicationSupportStorage::write(std::string_view bytes, std::string_view name) {
    if (auto failure = platform::writeFileAtomically(pathOf(name), bytes)) {
        return unexpected(storageError(name, failure));
    }
    return {};
}

Expected<void, StorageError> ApplicationSupportStorage::append(std::string_view bytes,
                                                               std::string_view name) {
    if (auto failure = platform::appendDurably(pathOf(name), bytes)) {
        return unexpected(storageError(name, failure));
    }
    return {};
}

Expected<void, StorageError> ApplicationSupportStorage::appendWithoutFlush(std::string_view bytes,
                                                                           std::string_view name) {
    if (auto failure = platform::appendWithoutFlush(pathOf(name), bytes)) {
        return unexpected(storageError(name, failure));
    }
    return {};
}

std::optional<StorageError> ApplicationSupportStorage::writeProblem(std::string_view name) {
    if (auto failure = platform::writeProblem(pathOf(name))) {
        return storageError(name, failure);
    }
    return std::nullopt;
}

Expected<void, StorageError> ApplicationSupportStorage::remove(std::string_view name) {
    if (auto failure = platform::removeFileIfPresent(pathOf(name))) {
        return unexpected(storageError(name, failure));
    }
    return {};
}

} // namespace orrinel
