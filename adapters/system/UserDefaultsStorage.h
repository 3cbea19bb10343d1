#pragma once

#include "core/model/KeyValueStorage.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orrinel {

// The user's defaults: one JSON object in one file, each key holding its bytes as Base64 text.
// The file is read once, on first use; every change rewrites it atomically (a temporary file in the same
// folder, flushed, then renamed over it), so a crash leaves either the old or the new file, never half of
// one. A file that exists but cannot be read is moved aside (".unreadable" appended) before it would be
// replaced, so the folders stored in it are not lost to a fresh settings write.
class UserDefaultsStorage final : public KeyValueStorage {
public:
    // The shell passes $XDG_CONFIG_HOME/<bundle id>/<file>; missing folders are made on the first write.
    explicit UserDefaultsStorage(std::filesystem::path file);

    std::optional<std::string> data(std::string_view key) override;
    void set(std::optional<std::string> bytes, std::string_view key) override;

    const std::filesystem::path& file() const { return m_file; }

private:
    using Values = std::map<std::string, std::string, std::less<>>;

    void loadLocked();
    void storeLocked();

    std::mutex m_mutex;
    const std::filesystem::path m_file;
    std::optional<Values> m_values;
    bool m_keepUnreadableFile = false;
};

} // namespace orrinel
