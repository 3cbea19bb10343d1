#include "core/model/MemoryFileStorage.h"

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
    std::optional<StorageError> failure;
    {
        std::lock_guard lock(m_mutex);
        failure.swap(m_failNextWrite);
    }
    if (failure) {
        return unexpected(std::move(*failure));
    }
    std::lock_guard lock(m_mutex);
    m_files.insert_or_assign(std::string(name), std::string(bytes));
    return {};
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
