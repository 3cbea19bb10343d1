#pragma once

#include "core/model/KeyValueStorage.h"

#include <map>
#include <mutex>
#include <string>

namespace orrinel {

// Key-value storage in memory, for the UI-test composition.
class MemoryStorage final : public KeyValueStorage {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    explicit MemoryStorage(Values values = {});

    std::optional<std::string> data(std::string_view key) override;
    void set(std::optional<std::string> bytes, std::string_view key) override;

    // How many times the key was set or removed, so that a write of unchanged bytes still counts.
    int writeCount(std::string_view key) const;

private:
    mutable std::mutex m_mutex;
    Values m_values;
    std::map<std::string, int, std::less<>> m_writes;
};

} // namespace orrinel
