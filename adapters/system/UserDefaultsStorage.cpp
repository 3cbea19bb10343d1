#include "core/model/UserDefaultsStorage.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Json.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace orrinel {

namespace {

constexpr std::string_view logCategory = "storage";

enum class ReadResult { read, missing, unreadable };

ReadResult readWholeFile(const std::filesystem::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::missing : ReadResult::unreadable;
    }
    out.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return ReadResult::unreadable;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::read;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Temporary file beside the target, flushed, renamed over it, then the folder flushed so the rename itself
// lasts.
bool writeAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& problem) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            problem = "cannot make " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        problem = "cannot make a temporary file in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        problem = "cannot write " + pattern + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        problem = "cannot write " + pattern + ": " + std::strerror(errno);
        ::unlink(pattern.c_str());
        return false;
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        problem = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(pattern.c_str());
        return false;
    }
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace

UserDefaultsStorage::UserDefaultsStorage(std::filesystem::path file) : m_file(std::move(file)) {}

void UserDefaultsStorage::loadLocked() {
    if (m_values) {
        return;
    }
    m_values.emplace();
    std::string bytes;
    switch (readWholeFile(m_file, bytes)) {
    case ReadResult::missing:
        return;
    case ReadResult::unreadable:
        log::error(logCategory, "cannot read {}; starting without stored values", m_file.string());
        m_keepUnreadableFile = true;
        return;
    case ReadResult::read:
        break;
    }
    const auto document = json::parse(bytes);
    if (!document || !document->is_object()) {
        log::error(logCategory, "{} is not a JSON object; starting without stored values", m_file.string());
        m_keepUnreadableFile = true;
        return;
    }
    for (const auto& [key, value] : document->items()) {
        // A key without a Base64 text holds no data value; the others stay readable.
        if (!value.is_string()) {
            continue;
        }
        if (auto decoded = base64::decode(value.get_ref<const std::string&>())) {
            m_values->emplace(key, std::string(decoded->begin(), decoded->end()));
        }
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
    std::string problem;
    if (!text) {
        log::error(logCategory, "cannot encode the stored values for {}", m_file.string());
    } else if (!writeAtomically(m_file, *text, problem)) {
        log::error(logCategory, "{}", problem);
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
