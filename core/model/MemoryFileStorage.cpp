#include "core/model/MemoryFileStorage.h"

#include <utility>

namespace orrinel {

MemoryFileStorage::MemoryFileStorage(Files files) : m_files(std::move(files)) {}

std::optional<std::string> MemoryFileStorage::read(std::string_view name) {
    auto bytes = readIfPresent(name);
    return bytes ? std::move(*bytes) : std::nullopt;
}

Expected<std::optional<std::string>, StorageError> MemoryFileStorage::readIfPresent(std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto unreadable = m_unreadable.find(name); unreadable != m_unreadable.end()) {
        return unexpected(unreadable->second);
    }
    auto it = m_files.find(name);
    if (it == m_files.end()) {
        return std::optional<std::string>();
    }
    return std::optional<std::string>(it->second);
}

Expected<void, StorageError> MemoryFileStorage::rename(std::string_view name, std::string_view newName) {
    std::lock_guard lock(m_mutex);
    if (auto failure = takeFailure_locked(Writes::renames)) {
        return unexpected(std::move(*failure));
    }
    auto it = m_files.find(name);
    if (it == m_files.end()) {
        return unexpected(StorageError{std::string(name) + ": No such file or directory"});
    }
    if (m_files.contains(newName)) {
        return unexpected(StorageError{std::string(newName) + ": File exists"});
    }
    m_files.emplace(std::string(newName), std::move(it->second));
    m_files.erase(it);
    if (auto unreadable = m_unreadable.find(name); unreadable != m_unreadable.end()) {
        m_unreadable.emplace(std::string(newName), std::move(unreadable->second));
        m_unreadable.erase(unreadable);
    }
    return {};
}

Expected<void, StorageError> MemoryFileStorage::write(std::string_view bytes, std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto failure = takeFailure_locked(Writes::wholeFiles)) {
        return unexpected(std::move(*failure));
    }
    m_files.insert_or_assign(std::string(name), std::string(bytes));
    // A new file took the name.
    m_unreadable.erase(std::string(name));
    return {};
}

Expected<void, StorageError> MemoryFileStorage::append(std::string_view bytes, std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto failure = takeFailure_locked(Writes::appends)) {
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
    if (m_failWrites && (m_failing == Writes::all || m_failing == kind)) {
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
    if (auto it = m_unreadable.find(name); it != m_unreadable.end()) {
        m_unreadable.erase(it);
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

void MemoryFileStorage::setUnreadable(const std::string& name, std::optional<StorageError> error,
                                      std::string bytes) {
    std::lock_guard lock(m_mutex);
    if (!error) {
        m_unreadable.erase(name);
        return;
    }
    m_unreadable.insert_or_assign(name, std::move(*error));
    m_files.insert_or_assign(name, std::move(bytes));
}

void MemoryFileStorage::setFailNextWrite(std::optional<StorageError> error) {
    std::lock_guard lock(m_mutex);
    m_failNextWrite = std::move(error);
}

} // namespace orrinel
