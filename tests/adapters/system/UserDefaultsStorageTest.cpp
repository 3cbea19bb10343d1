#include "adapters/system/UserDefaultsStorage.h"

#include "core/foundation/Json.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

class UserDefaultsStorageTest : public ::testing::Test {
protected:
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void put(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_file.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TemporaryFolder m_temp;
    fs::path m_root = m_temp.path();
    fs::path m_file = m_root / "org.orrinelproject.Orrinel" / "defaults.json";
};

TEST_F(UserDefaultsStorageTest, ValuesSurviveARestart) {
    const std::string binary("\0\xff\xfe{not json", 12);
    {
        UserDefaultsStorage storage(m_file);
        EXPECT_EQ(storage.data("orrinel.settings"), std::nullopt);
        storage.set("{\"historyLimit\":100}", "orrinel.settings");
        storage.set(binary, "orrinel.folders");
        storage.set("gone soon", "other");
        storage.set(std::nullopt, "other");
    }
    UserDefaultsStorage reopened(m_file);
    EXPECT_EQ(reopened.data("orrinel.settings"), "{\"historyLimit\":100}");
    EXPECT_EQ(reopened.data("orrinel.folders"), binary);
    EXPECT_EQ(reopened.data("other"), std::nullopt);
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
}

TEST_F(UserDefaultsStorageTest, FileIsOneJsonObjectOfBase64Values) {
    UserDefaultsStorage storage(m_file);
    storage.set("[]", "orrinel.folders");
    const auto document = json::parse(contents(m_file));
    ASSERT_TRUE(document);
    EXPECT_EQ(*document, json::Value::parse(R"({"orrinel.folders":"W10="})"));
}

TEST_F(UserDefaultsStorageTest, KeyWithoutADataValueReadsAsNoneOthersStay) {
    const std::string stored = R"({"orrinel.settings":"e30=","number":3,"bad":"not base64!"})";
    put(m_file, stored);
    testing::ScopedLogRecording log;
    UserDefaultsStorage storage(m_file);
    EXPECT_EQ(storage.data("orrinel.settings"), "{}");
    EXPECT_EQ(storage.data("number"), std::nullopt);
    EXPECT_EQ(storage.data("bad"), std::nullopt);
    // Each such key is logged as an error, not dropped in silence.
    const auto lines = log.lines();
    for (const std::string key : {"number", "bad"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.level == log::Level::error && line.message.find(key) != std::string::npos;
        }));
    }

    // The next write keeps the file with the unreadable values aside, as an unreadable file is kept.
    storage.set("[]", "orrinel.folders");
    fs::path aside = m_file;
    aside += ".unreadable";
    EXPECT_EQ(contents(aside), stored);
    UserDefaultsStorage reopened(m_file);
    EXPECT_EQ(reopened.data("orrinel.settings"), "{}");
    EXPECT_EQ(reopened.data("orrinel.folders"), "[]");
}

TEST_F(UserDefaultsStorageTest, UnreadableFileIsMovedAsideBeforeItIsReplaced) {
    const std::string broken = R"({"orrinel.folders":"W10=", truncated)";
    put(m_file, broken);
    UserDefaultsStorage storage(m_file);
    EXPECT_EQ(storage.data("orrinel.folders"), std::nullopt);
    EXPECT_EQ(contents(m_file), broken); // reading alone changes nothing

    storage.set("{}", "orrinel.settings");
    fs::path aside = m_file;
    aside += ".unreadable";
    EXPECT_EQ(contents(aside), broken);
    UserDefaultsStorage reopened(m_file);
    EXPECT_EQ(reopened.data("orrinel.settings"), "{}");

    // Only once: later writes replace the new file in place.
    storage.set("[]", "orrinel.folders");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"defaults.json", "defaults.json.unreadable"}));
}

TEST_F(UserDefaultsStorageTest, EarlierSetAsideFileIsNotOverwritten) {
    fs::path aside = m_file;
    aside += ".unreadable";
    put(aside, "first");
    put(m_file, "second");
    UserDefaultsStorage(m_file).set("{}", "orrinel.settings");
    EXPECT_EQ(contents(aside), "first");
    fs::path second = m_file;
    second += ".unreadable-2";
    EXPECT_EQ(contents(second), "second");
}

TEST_F(UserDefaultsStorageTest, FailedWriteKeepsTheValueForThisRun) {
    // The folder that should hold the file is a plain file, so nothing can be written there.
    put(m_root / "blocked", "");
    const fs::path file = m_root / "blocked" / "defaults.json";
    UserDefaultsStorage storage(file);
    storage.set("{}", "orrinel.settings");
    EXPECT_EQ(storage.data("orrinel.settings"), "{}");
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace orrinel
