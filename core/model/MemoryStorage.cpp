#include "core/model/MemoryStorage.h"

namespace orrinel {

MemoryStorage::MemoryStorage(Values values) : m_values(std::move(values)) {}

std::optional<std::string> MemoryStorage::data(std::string_view key) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

void MemoryStorage::set(std::optional<std::string> bytes, std::string_view key) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_writes.find(key); it != m_writes.end()) {
        ++it->second;
    } else {
        m_writes.emplace(std::string(key), 1);
    }
    if (!bytes) {
        if (auto it = m_values.find(key); it != m_values.end()) {
            m_values.erase(it);
        }
        return;
    }
    m_values.insert_or_assign(std::string(key), std::move(*bytes));
}

int MemoryStorage::writeCount(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_writes.find(key);
    return it == m_writes.end() ? 0 : it->second;
}

} // namespace orrinel
