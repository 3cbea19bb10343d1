#include "adapters/system/ApplicationSupportStorage.h"

#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

TEST(ApplicationSupportStorage, MakesItsFolderUnderTheDataHome) {
    TemporaryFolder root;
    const std::string data = root / "share";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(storage) << storage.error().message();
    EXPECT_EQ(storage->directory(), data + "/org.orrinelproject.Orrinel");
    struct stat status {};
    ASSERT_EQ(::stat(storage->directory().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(ApplicationSupportStorage, OpeningRemovesWhatAnInterruptedWriteLeftAndAppendsStay) {
    TemporaryFolder root;
    const std::string data = root / "share";
    root.write("share/org.orrinelproject.Orrinel/journal.json", "{}");
    root.write("share/org.orrinelproject.Orrinel/journal.json.k3Jd9a",
               ""); // killed between create and rename
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(storage) << storage.error().message();
    EXPECT_FALSE(std::filesystem::exists(storage->directory() + "/journal.json.k3Jd9a"));
    EXPECT_EQ(storage->read("journal.json"), "{}");

    ASSERT_TRUE(storage->append("a\n", "journal.log"));
    ASSERT_TRUE(storage->append("b\n", "journal.log"));
    EXPECT_EQ(storage->read("journal.log"), "a\nb\n");
    root.makeFolder("share/org.orrinelproject.Orrinel/renamed.json");
    EXPECT_FALSE(storage->append("c\n", "renamed.json"));
}

TEST(ApplicationSupportStorage, CreationFailureIsTheSystemsError) {
    TemporaryFolder root;
    root.write("share", "a file where the data home should be");
    const std::string data = root / "share";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto storage = ApplicationSupportStorage::create("org.orrinelproject.Orrinel");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(storage);
    EXPECT_EQ(storage.error(), std::make_error_condition(std::errc::not_a_directory));
}

TEST(ApplicationSupportStorage, ReadsWritesAndRemovesWholeFiles) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root.path());
    EXPECT_EQ(storage.read("journal.json"), std::nullopt);
    EXPECT_TRUE(storage.remove("journal.json")) << "removing a missing name does nothing";

    ASSERT_TRUE(storage.write("{\"entries\":[]}", "journal.json"));
    EXPECT_EQ(storage.read("journal.json"), "{\"entries\":[]}");
    ASSERT_TRUE(storage.write("{}", "journal.json"));
    EXPECT_EQ(storage.read("journal.json"), "{}");
    EXPECT_EQ(TemporaryFolder::read(root / "journal.json"), "{}");

    ASSERT_TRUE(storage.remove("journal.json"));
    EXPECT_EQ(storage.read("journal.json"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(root / "journal.json"));
}

TEST(ApplicationSupportStorage, FailuresCarryTheSystemsDescription) {
    TemporaryFolder root;
    ApplicationSupportStorage storage(root / "gone");
    auto written = storage.write("x", "journal.json");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().description, "journal.json: No such file or directory");

    // A folder under the name cannot be removed as a file while it holds something.
    root.write("busy/inside");
    ApplicationSupportStorage present(root.path());
    auto removed = present.remove("busy");
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.error().description.find("busy: "), std::string::npos);
}

TEST(ApplicationSupportStorage, AJournalThatIsAFolderIsLoggedWhenTheStoreStarts) {
    testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder / "journal.json");
    auto storage = std::make_shared<ApplicationSupportStorage>(folder.path());
    EXPECT_TRUE(storage->writeProblem("journal.json"));
    EXPECT_FALSE(storage->writeProblem("renamed.json"));

    testing::ScopedLogRecording log;
    const FixedClock clock(Date{0});
    const JournalStore store(storage, HistoryLimit::hundred, clock);
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.level == log::Level::error &&
               line.message.find("journal.json cannot be written") != std::string::npos;
    }));
}

} // namespace
} // namespace orrinel
