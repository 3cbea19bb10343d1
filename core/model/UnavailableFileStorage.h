#pragma once

#include "core/model/FileStorage.h"

#include <string>

namespace orrinel {

// The storage of a data folder that could not be made: it holds nothing and refuses every write and removal
// with the reason given, so that nothing is renamed while no history could be kept on disk. It does not try
// the folder again: one that appears later (a home mounted late) may hold a history this run never read,
// which a write would replace.
class UnavailableFileStorage final : public FileStorage {
public:
    explicit UnavailableFileStorage(std::string reason) : m_error{std::move(reason)} {}

    std::optional<std::string> read(std::string_view) override { return std::nullopt; }
    Expected<void, StorageError> write(std::string_view, std::string_view) override { return refused(); }
    Expected<void, StorageError> append(std::string_view, std::string_view) override { return refused(); }
    Expected<void, StorageError> remove(std::string_view) override { return refused(); }
    std::optional<StorageError> writeProblem(std::string_view) override { return m_error; }

private:
    Expected<void, StorageError> refused() const { return unexpected(m_error); }

    StorageError m_error;
};

} // namespace orrinel
