#pragma once

#include "core/model/FileStorage.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {

// Files in memory: for the UI-test composition, and for the shell when the data folder cannot be made.
class MemoryFileStorage final : public FileStorage {
public:
    using Files = std::map<std::string, std::string, std::less<>>;

    explicit MemoryFileStorage(Files files = {});

    std::optional<std::string> read(std::string_view name) override;
    Expected<void, StorageError> write(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> remove(std::string_view name) override;
    std::optional<StorageError> writeProblem(std::string_view name) override;

    // Ascending text order.
    std::vector<std::string> fileNames() const;

    // The next write fails once with this error and stores nothing.
    void setFailNextWrite(std::optional<StorageError> error);
    // The problem writeProblem reports for the name (writes themselves are not refused by it).
    void setWriteProblem(std::string name, StorageError error);

private:
    mutable std::mutex m_mutex;
    Files m_files;
    std::optional<StorageError> m_failNextWrite;
    std::map<std::string, StorageError, std::less<>> m_writeProblems;
};

} // namespace orrinel
