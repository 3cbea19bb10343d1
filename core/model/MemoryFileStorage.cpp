#include "core/model/MemoryFileStorage.h"

#include <utility>

namespace orrinel {

MemoryFileStorage::MemoryFileStorage(Files files) : m_files(std::move(files)) {}

std::optional<std::string> MemoryFileStorage::read(std::string_view name) {
    std::lock_guard lock(m_mutex);
    auto it = m_files.find(name);
    if (it == m_files.end()) {
        return std::nullopt;
    }
    return it->second;
}

Expected<void, StorageError> MemoryFileStorage::write(std::string_view bytes, std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto failure = takeFailure_locked(Writes::wholeFiles)) {
        return unexpected(std::move(*failure));
    }
    m_files.insert_or_assign(std::string(name), std::string(bytes));
    return {};
}

Expected<void, StorageError> MemoryFileStorage::append(std::string_view bytes, std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto failure = takeFailure_locked(Writes::all)) {
        return unexpected(std::move(*failure));
    }
    auto it = m_files.find(name);
    if (it == m_files.end()) {
        it = m_files.emplace(std::string(name), std::string()).first;
    }
    it->second.append(bytes);
    return {};
}

std::optional<StorageError> MemoryFileStorage::takeFailure_locked(Writes kind) {
    // An append is refused only when all writes are; a whole file whenever writes are refused.
    if (m_failWrites && (kind == Writes::wholeFiles || m_failing == Writes::all)) {
        return m_failWrites;
    }
    return std::exchange(m_failNextWrite, std::nullopt);
}

void MemoryFileStorage::setFailWrites(std::optional<StorageError> error, Writes which) {
    std::lock_guard lock(m_mutex);
    m_failWrites = std::move(error);
    m_failing = which;
}

Expected<void, StorageError> MemoryFileStorage::remove(std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_files.find(name); it != m_files.end()) {
        m_files.erase(it);
    }
    return {};
}

std::vector<std::string> MemoryFileStorage::fileNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    names.reserve(m_files.size());
    for (const auto& [name, bytes] : m_files) {
        names.push_back(name);
    }
    return names;
}

std::optional<StorageError> MemoryFileStorage::writeProblem(std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_writeProblems.find(name); it != m_writeProblems.end()) {
        return it->second;
    }
    return std::nullopt;
}

void MemoryFileStorage::setWriteProblem(std::string name, StorageError error) {
    std::lock_guard lock(m_mutex);
    m_writeProblems.insert_or_assign(std::move(name), std::move(error));
}

void MemoryFileStorage::setFailNextWrite(std::optional<StorageError> error) {
    std::lock_guard lock(m_mutex);
    m_failNextWrite = std::move(error);
}

} // namespace orrinel
