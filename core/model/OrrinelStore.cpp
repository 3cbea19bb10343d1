#include "core/model/OrrinelStore.h"

#include "core/foundation/Log.h"
#include "core/foundation/Text.h"

#include <algorithm>
#include <utility>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "store";

std::optional<std::vector<WatchedFolder>> readFolders(std::string_view bytes) {
    const auto value = json::parse(bytes);
    if (!value || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<WatchedFolder> folders;
    folders.reserve(value->size());
    for (const auto& element : *value) {
        auto folder = WatchedFolder::fromJson(element);
        if (!folder) {
            return std::nullopt; // one element that does not read fails the whole list
        }
        folders.push_back(std::move(*folder));
    }
    return folders;
}

// The folders that contain the path, nearest first, up to the root.
std::vector<std::string> ancestors(const std::string& path) {
    std::vector<std::string> result;
    std::string current = path;
    while (true) {
        const auto slash = current.find_last_of('/');
        if (slash == std::string::npos) {
            break;
        }
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
        result.push_back(current);
        if (current == "/") {
            break;
        }
    }
    return result;
}

} // namespace

std::string OrrinelStore::StoreError::description() const {
    if (const auto* limit = std::get_if<LimitReached>(&reason)) {
        return "Orrinel watches up to " + std::to_string(limit->limit) +
               " folders. Remove one before adding another.";
    }
    if (const auto* duplicate = std::get_if<Duplicate>(&reason)) {
        return duplicate->name + " is already being watched.";
    }
    const auto& nested = std::get<Nested>(reason);
    return "That folder is inside " + nested.existing +
           ", which Orrinel already watches \u2014 subfolders are included, so there is nothing more to do.";
}

OrrinelStore::OrrinelStore(std::shared_ptr<KeyValueStorage> storage, std::string systemLanguage,
                           SameDirectory sameDirectory)
    : m_storage(std::move(storage)), m_systemLanguage(std::move(systemLanguage)),
      m_sameDirectory(std::move(sameDirectory)) {}

Settings OrrinelStore::settings() {
    std::lock_guard lock(m_mutex);
    if (m_cachedSettings) {
        return *m_cachedSettings;
    }
    if (const auto bytes = m_storage->data(settingsKey)) {
        if (auto stored = Settings::fromJsonText(*bytes)) {
            m_cachedSettings = std::move(*stored);
            return *m_cachedSettings;
        }
        log::notice(logCategory, "Stored settings could not be read; starting from the defaults");
    }
    const Settings fresh = Settings::withLanguage(m_systemLanguage);
    writeSettingsLocked(fresh);
    return fresh;
}

void OrrinelStore::setSettings(const Settings& settings) {
    std::lock_guard lock(m_mutex);
    writeSettingsLocked(settings);
}

std::vector<WatchedFolder> OrrinelStore::folders() {
    std::lock_guard lock(m_mutex);
    return foldersLocked();
}

std::vector<WatchedFolder> OrrinelStore::enabledFolders() {
    std::lock_guard lock(m_mutex);
    std::vector<WatchedFolder> enabled;
    for (const auto& folder : foldersLocked()) {
        if (folder.isEnabled) {
            enabled.push_back(folder);
        }
    }
    return enabled;
}

Expected<std::vector<WatchedFolder>, OrrinelStore::StoreError>
OrrinelStore::addFolder(const WatchedFolder& folder) {
    std::lock_guard lock(m_mutex);
    const auto& current = foldersLocked();
    if (current.size() >= folderLimit) {
        return unexpected(StoreError{StoreError::LimitReached{folderLimit}});
    }
    // Paths are compared as they are (folder names are case-sensitive); two spellings are one folder only
    // when they lead to the same directory.
    const std::string newPath = normalizedPath(folder.displayPath);
    const auto same = [&](const std::string& a, const std::string& b) {
        return a == b || (m_sameDirectory && m_sameDirectory(a, b));
    };
    for (const auto& stored : current) {
        if (same(normalizedPath(stored.displayPath), newPath)) {
            return unexpected(StoreError{StoreError::Duplicate{stored.name}});
        }
    }
    // Only a new folder inside a watched one is refused: one that contains watched folders is welcome.
    const std::vector<std::string> containing = ancestors(newPath);
    for (const auto& stored : current) {
        const std::string storedPath = normalizedPath(stored.displayPath);
        for (const auto& ancestor : containing) {
            if (same(storedPath, ancestor)) {
                return unexpected(StoreError{StoreError::Nested{stored.name}});
            }
        }
    }
    std::vector<WatchedFolder> updated = current;
    updated.push_back(folder);
    writeFoldersLocked(std::move(updated));
    return *m_cachedFolders;
}

std::vector<WatchedFolder> OrrinelStore::removeFolder(const Uuid& id) {
    std::lock_guard lock(m_mutex);
    std::vector<WatchedFolder> updated = foldersLocked();
    std::erase_if(updated, [&](const WatchedFolder& folder) { return folder.id == id; });
    writeFoldersLocked(std::move(updated));
    return *m_cachedFolders;
}

std::vector<WatchedFolder> OrrinelStore::updateFolder(const WatchedFolder& folder) {
    std::lock_guard lock(m_mutex);
    const auto& current = foldersLocked();
    const auto found = std::find_if(current.begin(), current.end(),
                                    [&](const WatchedFolder& f) { return f.id == folder.id; });
    if (found == current.end()) {
        return current;
    }
    std::vector<WatchedFolder> updated = current;
    updated[static_cast<std::size_t>(found - current.begin())] = folder;
    writeFoldersLocked(std::move(updated));
    return *m_cachedFolders;
}

std::vector<WatchedFolder> OrrinelStore::changeFolder(const Uuid& id,
                                                      const std::function<void(WatchedFolder&)>& change) {
    std::lock_guard lock(m_mutex);
    const auto& current = foldersLocked();
    const auto found =
        std::find_if(current.begin(), current.end(), [&](const WatchedFolder& f) { return f.id == id; });
    if (found == current.end()) {
        return current;
    }
    std::vector<WatchedFolder> updated = current;
    WatchedFolder& changed = updated[static_cast<std::size_t>(found - current.begin())];
    change(changed);
    changed.id = id; // a change never moves the record to another id
    writeFoldersLocked(std::move(updated));
    return *m_cachedFolders;
}

std::string OrrinelStore::normalizedPath(std::string_view path) {
    std::string result = text::nfc(path);
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

const std::vector<WatchedFolder>& OrrinelStore::foldersLocked() {
    if (!m_cachedFolders) {
        const auto bytes = m_storage->data(foldersKey);
        std::optional<std::vector<WatchedFolder>> stored;
        if (bytes) {
            stored = readFolders(*bytes);
            if (!stored) {
                log::error(logCategory, "The stored folder list could not be read; it reads as empty");
                m_unreadableFolders = *bytes;
            }
        }
        m_cachedFolders = stored ? std::move(*stored) : std::vector<WatchedFolder>{};
    }
    return *m_cachedFolders;
}

void OrrinelStore::writeFoldersLocked(std::vector<WatchedFolder> folders) {
    json::OrderedValue array = json::OrderedValue::array();
    for (const auto& folder : folders) {
        array.push_back(folder.toJson());
    }
    m_cachedFolders = std::move(folders);
    const auto text = json::dump(array);
    if (!text) {
        log::error(logCategory, "The folder list could not be written: a text in it is not valid UTF-8");
        return;
    }
    // The one list that could not be read would otherwise be lost to this write: keep it beside the new one.
    if (m_unreadableFolders) {
        m_storage->set(std::move(*m_unreadableFolders), unreadableFoldersKey);
        m_unreadableFolders.reset();
        log::notice(logCategory, "The unreadable folder list was kept under {} before it was replaced",
                    unreadableFoldersKey);
    }
    m_storage->set(*text, foldersKey);
}

void OrrinelStore::writeSettingsLocked(const Settings& settings) {
    m_cachedSettings = settings;
    const auto text = json::dump(settings.toJson());
    if (!text) {
        log::error(logCategory, "The settings could not be written: a text in them is not valid UTF-8");
        return;
    }
    m_storage->set(*text, settingsKey);
}

} // namespace orrinel
