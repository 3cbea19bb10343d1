#pragma once

#include "core/foundation/Expected.h"
#include "core/foundation/Uuid.h"
#include "core/model/KeyValueStorage.h"
#include "core/model/Settings.h"
#include "core/model/WatchedFolder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orrinel {

// The one place where the user's settings and watched folders are read and written. Caches what it read,
// writes every change through at once, and guards the folder list: at most 20, none twice, none inside a
// watched one. Operations run one at a time; callers may call from any thread.
class OrrinelStore {
public:
    static constexpr std::size_t folderLimit = 20;
    static constexpr std::string_view settingsKey = "orrinel.settings";
    static constexpr std::string_view foldersKey = "orrinel.folders";
    // Where a stored folder list that could not be read is kept before the first change would overwrite it.
    static constexpr std::string_view unreadableFoldersKey = "orrinel.folders.unreadable";

    // Why a folder was not added.
    struct StoreError {
        struct LimitReached {
            std::size_t limit = folderLimit;
            friend bool operator==(const LimitReached&, const LimitReached&) = default;
        };
        struct Duplicate { // carries the name of the folder already watched
            std::string name;
            friend bool operator==(const Duplicate&, const Duplicate&) = default;
        };
        struct Nested { // carries the name of the watched folder that contains the new one
            std::string existing;
            friend bool operator==(const Nested&, const Nested&) = default;
        };
        using Case = std::variant<LimitReached, Duplicate, Nested>;

        Case reason;

        // The fixed English form; the user sees the localized texts.
        std::string description() const;

        friend bool operator==(const StoreError&, const StoreError&) = default;
    };

    // Whether two folder paths, spelled differently, name the same directory on disk. Folder names are
    // case-sensitive here, so spellings are compared as they are and only this tells two of them to be one.
    using SameDirectory = std::function<bool(const std::string&, const std::string&)>;

    // Reads nothing yet. The language is used only for fresh default settings. Without `sameDirectory`
    // only equal spellings count as one folder.
    OrrinelStore(std::shared_ptr<KeyValueStorage> storage, std::string systemLanguage,
                 SameDirectory sameDirectory = {});

    // Missing or unreadable settings are replaced by the defaults for the system language, written back at
    // once.
    Settings settings();
    void setSettings(const Settings& settings);
    // What the settings and folders are written through.
    const std::shared_ptr<KeyValueStorage>& storage() const { return m_storage; }

    // In the order they were added. A missing or unreadable list reads as empty and is not written back.
    std::vector<WatchedFolder> folders();
    std::vector<WatchedFolder> enabledFolders();
    // Appends the folder, or refuses it and changes nothing.
    Expected<std::vector<WatchedFolder>, StoreError> addFolder(const WatchedFolder& folder);
    // Drops every folder with the id; writes the list also when none was dropped.
    std::vector<WatchedFolder> removeFolder(const Uuid& id);
    // Replaces the folder with the same id in place; an unknown id changes and writes nothing.
    std::vector<WatchedFolder> updateFolder(const WatchedFolder& folder);
    // Applies the change to the stored folder of that id, under the lock, so that two changes of different
    // fields made from one stale copy both stay; an unknown id changes and writes nothing.
    std::vector<WatchedFolder> changeFolder(const Uuid& id,
                                            const std::function<void(WatchedFolder&)>& change);

    // Composed Unicode form without trailing slashes; a lone "/" stays.
    static std::string normalizedPath(std::string_view path);

private:
    const std::vector<WatchedFolder>& foldersLocked();
    void writeFoldersLocked(std::vector<WatchedFolder> folders);
    void writeSettingsLocked(const Settings& settings);

    // Held across each whole operation, storage calls included, so that a check and the write that follows it
    // cannot interleave with another change and writes reach the storage in the order they were made. The
    // storage answers at once and never calls back.
    std::mutex m_mutex;
    const std::shared_ptr<KeyValueStorage> m_storage;
    const std::string m_systemLanguage;
    const SameDirectory m_sameDirectory;
    std::optional<Settings> m_cachedSettings;
    std::optional<std::vector<WatchedFolder>> m_cachedFolders;
    std::optional<std::string>
        m_unreadableFolders; // stored bytes that did not read, until they are kept aside
};

} // namespace orrinel
