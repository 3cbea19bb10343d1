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
    Expected<void, StorageError> append(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> remove(std::string_view name) override;
    std::optional<StorageError> writeProblem(std::string_view name) override;

    // Ascending text order.
    std::vector<std::string> fileNames() const;

    // The next write or append fails once with this error and stores nothing.
    void setFailNextWrite(std::optional<StorageError> error);
    // Which writes setFailWrites refuses: all of them, or only whole files while appends still work (a disk
    // with a few bytes left, enough for a record but not for a new copy of a file).
    enum class Writes { all, wholeFiles };
    // Those writes fail with this error, as on a full disk, until it is set to none.
    void setFailWrites(std::optional<StorageError> error, Writes which = Writes::all);
    // The problem writeProblem reports for the name (writes themselves are not refused by it).
    void setWriteProblem(std::string name, StorageError error);

private:
    std::optional<StorageError> takeFailure_locked(Writes kind);

    mutable std::mutex m_mutex;
    Files m_files;
    std::optional<StorageError> m_failNextWrite;
    std::optional<StorageError> m_failWrites;
    Writes m_failing = Writes::all;
    std::map<std::string, StorageError, std::less<>> m_writeProblems;
};

} // namespace orrinel
