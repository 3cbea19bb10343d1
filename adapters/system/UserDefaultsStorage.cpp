#include "adapters/system/UserDefaultsStorage.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Json.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "storage";

} // namespace

UserDefaultsStorage::UserDefaultsStorage(std::filesystem::path file) : m_file(std::move(file)) {}

void UserDefaultsStorage::loadLocked() {
    if (m_values) {
        return;
    }
    m_values.emplace();
    std::string bytes;
    if (const auto failure = platform::readWholeFile(m_file.string(), bytes)) {
        if (failure != std::errc::no_such_file_or_directory) {
            log::error(logCategory, "cannot read {} ({}); starting without stored values", m_file.string(),
                       failure.message());
            m_keepUnreadableFile = true;
        }
        return;
    }
    const auto document = json::parse(bytes);
    if (!document || !document->is_object()) {
        log::error(logCategory, "{} is not a JSON object; starting without stored values", m_file.string());
        m_keepUnreadableFile = true;
        return;
    }
    for (const auto& [key, value] : document->items()) {
        // A key without a Base64 text holds no data value; the others stay readable, and the file is kept
        // aside before the next write would drop that key's text for good.
        const auto decoded =
            value.is_string() ? base64::decode(value.get_ref<const std::string&>()) : std::nullopt;
        if (!decoded) {
            log::error(logCategory,
                       "{}: the value of {} is not Base64 text; it is left out and the file kept",
                       m_file.string(), key);
            m_keepUnreadableFile = true;
            continue;
        }
        m_values->emplace(key, std::string(decoded->begin(), decoded->end()));
    }
}

void UserDefaultsStorage::storeLocked() {
    if (m_keepUnreadableFile) {
        std::filesystem::path aside = m_file;
        aside += ".unreadable";
        std::error_code ec;
        for (int n = 2;
             std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
             ++n) {
            aside = m_file;
            aside += ".unreadable-" + std::to_string(n);
        }
        if (::rename(m_file.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            log::error(logCategory, "cannot move the unreadable {} aside ({}); leaving it unchanged",
                       m_file.string(), std::strerror(errno));
            return;
        }
        log::notice(logCategory, "moved the unreadable {} aside to {}", m_file.string(), aside.string());
        m_keepUnreadableFile = false;
    }
    json::OrderedValue document = json::OrderedValue::object();
    for (const auto& [key, bytes] : *m_values) {
        document[key] = base64::encode(std::string_view(bytes));
    }
    const auto text = json::dump(document);
    if (!text) {
        log::error(logCategory, "cannot encode the stored values for {}", m_file.string());
        return;
    }
    std::error_code failure;
    if (m_file.has_parent_path()) {
        std::filesystem::create_directories(m_file.parent_path(), failure);
    }
    if (!failure) {
        failure = platform::writeFileAtomically(m_file.string(), *text);
    }
    if (failure) {
        log::error(logCategory, "cannot write {}: {}", m_file.string(), failure.message());
    }
}

std::optional<std::string> UserDefaultsStorage::data(std::string_view key) {
    std::lock_guard lock(m_mutex);
    loadLocked();
    auto it = m_values->find(key);
    if (it == m_values->end()) {
        return std::nullopt;
    }
    return it->second;
}

void UserDefaultsStorage::set(std::optional<std::string> bytes, std::string_view key) {
    // A key that JSON cannot hold would make every later write of the file fail.
    if (!text::isValidUtf8(key)) {
        log::error(logCategory, "refusing a key that is not valid UTF-8");
        return;
    }
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (bytes) {
        m_values->insert_or_assign(std::string(key), std::move(*bytes));
    } else if (auto it = m_values->find(key); it != m_values->end()) {
        m_values->erase(it);
    } else {
        return;
    }
    storeLocked();
}

} // namespace orrinel
