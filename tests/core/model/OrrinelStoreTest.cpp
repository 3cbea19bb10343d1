#include "core/model/OrrinelStore.h"

#include "core/foundation/Text.h"
#include "core/model/MemoryStorage.h"
#include "tests/support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace orrinel {
namespace {

// Memory storage that counts the writes to each key.
class RecordingStorage final : public KeyValueStorage {
public:
    MemoryStorage inner;
    std::map<std::string, int, std::less<>> writes;

    std::optional<std::string> data(std::string_view key) override { return inner.data(key); }
    void set(std::optional<std::string> bytes, std::string_view key) override {
        ++writes[std::string(key)];
        inner.set(std::move(bytes), key);
    }
    int writesTo(std::string_view key) const {
        const auto found = writes.find(key);
        return found == writes.end() ? 0 : found->second;
    }
};

WatchedFolder folderAt(std::string path, std::string name = {}) {
    if (name.empty()) {
        name = path.substr(path.find_last_of('/') + 1);
    }
    return WatchedFolder{Uuid::random(), std::move(name), std::move(path), {1, 2, 3},
                         std::nullopt,   std::nullopt,    std::nullopt,    true,
                         false,          Date{1000}};
}

std::vector<WatchedFolder> storedFolders(KeyValueStorage& storage) {
    const auto bytes = storage.data(OrrinelStore::foldersKey);
    std::vector<WatchedFolder> folders;
    if (bytes) {
        for (const auto& element : json::Value::parse(*bytes)) {
            folders.push_back(*WatchedFolder::fromJson(element));
        }
    }
    return folders;
}

class OrrinelStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    OrrinelStore store{storage, "de"};
};

TEST_F(OrrinelStoreTest, FirstStartMakesDefaultsAndWritesOnlyThem) {
    const Settings settings = store.settings();
    EXPECT_EQ(settings, Settings::withLanguage("de"));
    const auto stored = storage->data(OrrinelStore::settingsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Settings::fromJsonText(*stored), Settings::withLanguage("de"));
    EXPECT_TRUE(store.folders().empty());
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), 0);
    EXPECT_EQ(storage->writesTo(OrrinelStore::settingsKey), 1);
    store.settings();
    EXPECT_EQ(storage->writesTo(OrrinelStore::settingsKey), 1);
}

TEST_F(OrrinelStoreTest, UnreadableSettingsAreReplacedAndWrittenBack) {
    for (const char* bytes : {"[1, 2]", "not json", "\"text\"", ""}) {
        SCOPED_TRACE(bytes);
        auto fresh = std::make_shared<RecordingStorage>();
        fresh->inner.set(std::string(bytes), OrrinelStore::settingsKey);
        OrrinelStore reader(fresh, "fr");
        EXPECT_EQ(reader.settings(), Settings::withLanguage("fr"));
        EXPECT_EQ(Settings::fromJsonText(*fresh->data(OrrinelStore::settingsKey)),
                  Settings::withLanguage("fr"));
    }
}

TEST_F(OrrinelStoreTest, StoredSettingsKeepTheirFieldsAndAreNotWrittenBack) {
    const std::string bytes = R"({"historyLimit": "many", "isPaused": true, "language": "fr",
                                 "template": "{date} {sender} {title}"})";
    storage->inner.set(bytes, OrrinelStore::settingsKey);
    const Settings settings = store.settings();
    EXPECT_TRUE(settings.isPaused);
    EXPECT_EQ(settings.language, "fr");
    EXPECT_EQ(settings.historyLimit, Settings{}.historyLimit);
    // An earlier default template reads as today's, while the stored bytes keep it until the next change.
    EXPECT_EQ(settings.templateText, Settings::defaultTemplate);
    EXPECT_EQ(storage->data(OrrinelStore::settingsKey), bytes);
    EXPECT_EQ(storage->writesTo(OrrinelStore::settingsKey), 0);

    Settings changed = settings;
    changed.describesPhotos = true;
    store.setSettings(changed);
    EXPECT_EQ(store.settings(), changed);
    EXPECT_EQ(Settings::fromJsonText(*storage->data(OrrinelStore::settingsKey)), changed);
}

TEST_F(OrrinelStoreTest, CachesWhatItRead) {
    const auto first = *store.addFolder(folderAt("/home/a/Downloads"));
    storage->inner.set(std::string("[]"), OrrinelStore::foldersKey);
    storage->inner.set(std::nullopt, OrrinelStore::settingsKey);
    EXPECT_EQ(store.folders(), first);
    const Settings settings = store.settings(); // first read: fresh defaults
    storage->inner.set(std::string(R"({"isPaused": true})"), OrrinelStore::settingsKey);
    EXPECT_EQ(store.settings(), settings);
}

TEST_F(OrrinelStoreTest, LimitOfTwentyFolders) {
    for (int n = 1; n <= 19; ++n) {
        ASSERT_TRUE(store.addFolder(folderAt("/data/f" + std::to_string(n))));
    }
    ASSERT_TRUE(store.addFolder(folderAt("/data/f20")));
    const int writes = storage->writesTo(OrrinelStore::foldersKey);
    const auto refused = store.addFolder(folderAt("/elsewhere"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), OrrinelStore::StoreError{OrrinelStore::StoreError::LimitReached{20}});
    EXPECT_EQ(refused.error().description(),
              "Orrinel watches up to 20 folders. Remove one before adding another.");
    EXPECT_EQ(store.folders().size(), 20u);
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), writes);
}

TEST_F(OrrinelStoreTest, DuplicateAndNestedChecks) {
    ASSERT_TRUE(store.addFolder(folderAt("/Users/a/Downloads", "Downloads")));
    struct Case {
        const char* path;
        std::optional<OrrinelStore::StoreError> error;
    };
    using E = OrrinelStore::StoreError;
    const Case cases[] = {
        {"/Users/a/Downloads///", E{E::Duplicate{"Downloads"}}},
        {"/Users/a/Downloads/Invoices", E{E::Nested{"Downloads"}}},
        {"/Users/a/Downloads/Invoices/2026", E{E::Nested{"Downloads"}}},
        // Folder names are case-sensitive: another spelling is another folder.
        {"/users/A/downloads/", std::nullopt},
        {"/USERS/a/downloads/Invoices/2026", std::nullopt},
        {"/Users/a/DownloadsOld", std::nullopt},
        {"/Users/a", std::nullopt}, // contains the watched one: accepted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OrrinelStore fresh(std::make_shared<MemoryStorage>(), "en");
        ASSERT_TRUE(fresh.addFolder(folderAt("/Users/a/Downloads", "Downloads")));
        const auto result = fresh.addFolder(folderAt(c.path));
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.error);
            EXPECT_EQ(fresh.folders().size(), 1u);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->size(), 2u);
            EXPECT_EQ(result->back().displayPath, c.path);
        }
    }
}

TEST_F(OrrinelStoreTest, DuplicateWinsOverAnEarlierContainingFolder) {
    ASSERT_TRUE(store.addFolder(folderAt("/Users/a/Invoices/2026", "Invoices 2026")));
    ASSERT_TRUE(store.addFolder(folderAt("/Users/a", "Home")));
    const auto result = store.addFolder(folderAt("/Users/a/Invoices/2026/"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), OrrinelStore::StoreError{OrrinelStore::StoreError::Duplicate{"Invoices 2026"}});
    EXPECT_EQ(result.error().description(), "Invoices 2026 is already being watched.");
}

TEST_F(OrrinelStoreTest, NestedDescription) {
    ASSERT_TRUE(store.addFolder(folderAt("/Users/a/Downloads", "Downloads")));
    const auto result = store.addFolder(folderAt("/Users/a/Downloads/Scans"));
    ASSERT_FALSE(result);
    EXPECT_EQ(
        result.error().description(),
        "That folder is inside Downloads, which Orrinel already watches — subfolders are included, so there "
        "is nothing more to do.");
}

TEST_F(OrrinelStoreTest, ComposedAndDecomposedPathsAreTheSame) {
    ASSERT_TRUE(store.addFolder(folderAt("/home/a/R\u00e9sum\u00e9s", "Résumés")));
    const auto duplicate = store.addFolder(folderAt("/home/a/Re\u0301sume\u0301s"));
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error(), OrrinelStore::StoreError{OrrinelStore::StoreError::Duplicate{"Résumés"}});
    const auto nested = store.addFolder(folderAt("/home/a/Re\u0301sume\u0301s/2026"));
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error(), OrrinelStore::StoreError{OrrinelStore::StoreError::Nested{"Résumés"}});
}

// Two spellings are one folder when the disk says they are the same directory (a link, another case on a
// case-insensitive volume); the test stands for the disk with a table of equal directories.
TEST_F(OrrinelStoreTest, SpellingsOfOneDirectoryOnDiskAreOneFolder) {
    const auto sameOnDisk = [](const std::string& a, const std::string& b) {
        const std::set<std::pair<std::string, std::string>> same = {
            {"/home/a/Photos", "/home/a/link-to-photos"}, {"/home/a/Photos", "/home/a/pics"}};
        return same.contains({a, b}) || same.contains({b, a});
    };
    using E = OrrinelStore::StoreError;
    struct Case {
        const char* path;
        std::optional<E> error;
    };
    const Case cases[] = {
        {"/home/a/link-to-photos", E{E::Duplicate{"Photos"}}},
        {"/home/a/pics/2026", E{E::Nested{"Photos"}}},
        {"/home/a/photos", std::nullopt},
        {"/home/a/photos/2026", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OrrinelStore fresh(std::make_shared<MemoryStorage>(), "en", sameOnDisk);
        ASSERT_TRUE(fresh.addFolder(folderAt("/home/a/Photos", "Photos")));
        const auto result = fresh.addFolder(folderAt(c.path));
        EXPECT_EQ(result.hasValue(), !c.error);
        if (c.error && !result) {
            EXPECT_EQ(result.error(), *c.error);
        }
    }
}

TEST_F(OrrinelStoreTest, ChangesOfDifferentFieldsFromOneStaleCopyBothStay) {
    const WatchedFolder folder = folderAt("/a");
    ASSERT_TRUE(store.addFolder(folder));
    store.changeFolder(folder.id, [](WatchedFolder& f) { f.templateOverride = "{title}"; });
    const auto list =
        store.changeFolder(folder.id, [](WatchedFolder& f) { f.photoTemplateOverride = "{date}"; });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].templateOverride, "{title}");
    EXPECT_EQ(list[0].photoTemplateOverride, "{date}");
    EXPECT_EQ(storedFolders(*storage), list);
    const int writes = storage->writesTo(OrrinelStore::foldersKey);
    EXPECT_EQ(store.changeFolder(Uuid::random(), [](WatchedFolder& f) { f.isEnabled = false; }), list);
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), writes);
}

TEST_F(OrrinelStoreTest, RemoveUpdateAndEnabledFolders) {
    const WatchedFolder a = folderAt("/a");
    WatchedFolder b = folderAt("/b");
    const WatchedFolder c = folderAt("/c");
    for (const auto& folder : {a, b, c}) {
        ASSERT_TRUE(store.addFolder(folder));
    }
    b.isEnabled = false;
    b.templateOverride = "{title}";
    EXPECT_EQ(store.updateFolder(b), (std::vector<WatchedFolder>{a, b, c}));
    EXPECT_EQ(store.enabledFolders(), (std::vector<WatchedFolder>{a, c}));
    EXPECT_EQ(storedFolders(*storage), (std::vector<WatchedFolder>{a, b, c}));

    const int writes = storage->writesTo(OrrinelStore::foldersKey);
    EXPECT_EQ(store.updateFolder(folderAt("/unknown")), (std::vector<WatchedFolder>{a, b, c}));
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), writes);
    EXPECT_EQ(store.removeFolder(Uuid::random()), (std::vector<WatchedFolder>{a, b, c}));
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), writes + 1);

    EXPECT_EQ(store.removeFolder(a.id), (std::vector<WatchedFolder>{b, c}));
    EXPECT_EQ(storedFolders(*storage), (std::vector<WatchedFolder>{b, c}));
    // A new store over the same storage reads back what was written.
    OrrinelStore reopened(storage, "en");
    EXPECT_EQ(reopened.folders(), (std::vector<WatchedFolder>{b, c}));
}

TEST_F(OrrinelStoreTest, UnreadableFolderListIsKeptAsideBeforeItIsReplaced) {
    testing::ScopedLogRecording logs;
    // One element without its bookmark makes the whole list unreadable.
    const std::string unreadable =
        R"([{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Scans","displayPath":"/s","bookmark":"AQID",)"
        R"("addedAt":5},{"id":"7BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Mail","displayPath":"/m","addedAt":5}])";
    storage->inner.set(unreadable, OrrinelStore::foldersKey);
    EXPECT_TRUE(store.folders().empty());
    EXPECT_EQ(storage->data(OrrinelStore::foldersKey), unreadable); // reading writes nothing
    EXPECT_EQ(storage->writesTo(OrrinelStore::foldersKey), 0);

    const WatchedFolder added = folderAt("/new");
    ASSERT_TRUE(store.addFolder(added));
    EXPECT_EQ(storage->data(OrrinelStore::unreadableFoldersKey), unreadable);
    EXPECT_EQ(storedFolders(*storage), std::vector<WatchedFolder>{added});
    ASSERT_TRUE(store.addFolder(folderAt("/newer")));
    EXPECT_EQ(storage->writesTo(OrrinelStore::unreadableFoldersKey), 1);
    const auto lines = logs.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.message.find("orrinel.folders.unreadable") != std::string::npos;
    }));
}

TEST_F(OrrinelStoreTest, UnreadableListIsKeptAsideAlsoBeforeARemove) {
    storage->inner.set(std::string("{\"not\": \"an array\"}"), OrrinelStore::foldersKey);
    EXPECT_TRUE(store.removeFolder(Uuid::random()).empty());
    EXPECT_EQ(storage->data(OrrinelStore::unreadableFoldersKey), "{\"not\": \"an array\"}");
    EXPECT_EQ(storage->data(OrrinelStore::foldersKey), "[]");
}

TEST_F(OrrinelStoreTest, NothingIsKeptAsideWhenThereWasNoList) {
    ASSERT_TRUE(store.addFolder(folderAt("/a")));
    EXPECT_EQ(storage->writesTo(OrrinelStore::unreadableFoldersKey), 0);
    EXPECT_FALSE(storage->data(OrrinelStore::unreadableFoldersKey));
}

TEST_F(OrrinelStoreTest, ConcurrentAddsNeverPassTheLimit) {
    std::atomic<int> accepted = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 10; ++n) {
                if (store.addFolder(folderAt("/t" + std::to_string(t) + "/f" + std::to_string(n)))) {
                    ++accepted;
                }
            }
        });
    }
    threads.clear();
    EXPECT_EQ(accepted, 20);
    EXPECT_EQ(store.folders().size(), 20u);
    EXPECT_EQ(storedFolders(*storage), store.folders());
}

TEST(OrrinelStorePaths, NormalizedPath) {
    EXPECT_EQ(OrrinelStore::normalizedPath("/a/b///"), "/a/b");
    EXPECT_EQ(OrrinelStore::normalizedPath("/"), "/");
    EXPECT_EQ(OrrinelStore::normalizedPath("///"), "/");
    EXPECT_EQ(OrrinelStore::normalizedPath("/a/b"), "/a/b");
    EXPECT_EQ(OrrinelStore::normalizedPath("/Re\u0301sume\u0301/"), "/R\u00e9sum\u00e9");
}

} // namespace
} // namespace orrinel
