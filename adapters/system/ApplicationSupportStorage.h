#pragma once

#include "core/foundation/Expected.h"
#include "core/model/FileStorage.h"

#include <string>
#include <string_view>
#include <system_error>

namespace orrinel {

// Named files in the program's own folder of the user's data home. Whole files only; every write replaces the
// file atomically, so a crash leaves the old or the new file, never half of one.
class ApplicationSupportStorage : public FileStorage {
public:
    // Makes `$XDG_DATA_HOME/<folderName>` (mode 0700) when needed; the system's error when it cannot be made.
    // Temporary files that an atomic write cut short left in it (the program was killed in the middle) are
    // removed: the one instance that may write there is the caller.
    static Expected<ApplicationSupportStorage, std::error_code> create(std::string_view folderName);

    // Over an existing folder.
    explicit ApplicationSupportStorage(std::string directory) : m_directory(std::move(directory)) {}

    const std::string& directory() const { return m_directory; }

    std::optional<std::string> read(std::string_view name) override;
    Expected<std::optional<std::string>, StorageError> readIfPresent(std::string_view name) override;
    Expected<void, StorageError> write(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> append(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> appendWithoutFlush(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> rename(std::string_view name, std::string_view newName) override;
    Expected<void, StorageError> remove(std::string_view name) override;
    std::optional<StorageError> writeProblem(std::string_view name) override;

private:
    std::string pathOf(std::string_view name) const;

    std::string m_directory;
};

} // namespace orrinel
