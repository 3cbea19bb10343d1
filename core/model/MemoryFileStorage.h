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
    Expected<std::optional<std::string>, StorageError> readIfPresent(std::string_view name) override;
    Expected<void, StorageError> write(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> append(std::string_view bytes, std::string_view name) override;
    Expected<void, StorageError> rename(std::string_view name, std::string_view newName) override;
    Expected<void, StorageError> remove(std::string_view name) override;
    std::optional<StorageError> writeProblem(std::string_view name) override;

    // Ascending text order.
    std::vector<std::string> fileNames() const;

    // The next write, append or rename fails once with this error and changes nothing.
    void setFailNextWrite(std::optional<StorageError> error);
    // Which writes setFailWrites refuses: all of them (renames too); only whole files while appends still
    // work (a disk with a few bytes left, enough for a record but not for a new copy of a file); only appends
    // (a file that may not be written to, which a new copy renamed over it still replaces); or only renames.
    enum class Writes { all, wholeFiles, appends, renames };
    // Those writes fail with this error, as on a full disk, until it is set to none.
    void setFailWrites(std::optional<StorageError> error, Writes which = Writes::all);
    // The problem writeProblem reports for the name (writes themselves are not refused by it).
    void setWriteProblem(std::string name, StorageError error);
    // A file of these bytes under the name whose reading fails with this error, as without read permission,
    // until it is set to none (which leaves the bytes); a rename takes the failure with it.
    void setUnreadable(const std::string& name, std::optional<StorageError> error, std::string bytes = {});

private:
    std::optional<StorageError> takeFailure_locked(Writes kind);

    mutable std::mutex m_mutex;
    Files m_files;
    std::optional<StorageError> m_failNextWrite;
    std::optional<StorageError> m_failWrites;
    Writes m_failing = Writes::all;
    std::map<std::string, StorageError, std::less<>> m_writeProblems;
    std::map<std::string, StorageError, std::less<>> m_unreadable;
};

} // namespace orrinel
