#include "platform/files/PrivateDirectory.h"

#include "platform/files/ExclusiveFileLock.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

using testing::ScopedVariable;

using testing::TemporaryFolder;

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(PrivateDirectoryTest, TheRuntimeFolderIsTheSessionsOwnOrAPerUserFolderInTheTemporaryFolder) {
    const std::string uid = std::to_string(::geteuid());
    const std::string temporary = std::filesystem::temp_directory_path().string();
    const struct {
        std::optional<std::string> variable;
        std::string expected;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000/app.id"},    {"/run/user/1000/", "/run/user/1000/app.id"},
        {std::nullopt, temporary + "/app.id-" + uid},   {"", temporary + "/app.id-" + uid},
        {"relative/dir", temporary + "/app.id-" + uid},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.variable.value_or("(unset)"));
        ScopedVariable variable("XDG_RUNTIME_DIR", row.variable);
        EXPECT_EQ(runtimeDirectory("app.id"), row.expected);
    }
}

TEST(PrivateDirectoryTest, AMissingFolderIsMadeOpenToTheOwnerOnlyAndAWiderOneOfOursIsNarrowed) {
    TemporaryFolder folder;
    const std::string fresh = folder / "fresh";
    ASSERT_TRUE(makePrivateDirectory(fresh).hasValue());
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_TRUE(makePrivateDirectory(fresh).hasValue()) << "an existing private folder is fine";

    const std::string wide = folder.makeFolder("wide");
    ASSERT_EQ(::chmod(wide.c_str(), 0777), 0);
    ASSERT_TRUE(makePrivateDirectory(wide).hasValue());
    EXPECT_EQ(modeOf(wide), 0700u);
}

TEST(PrivateDirectoryTest, ALinkAFileOrARelativePathIsRefusedAndLeftAsItIs) {
    TemporaryFolder folder;
    const std::string target = folder.makeFolder("target");
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    const std::string link = folder / "link";
    std::filesystem::create_directory_symlink(target, link);
    const std::string file = folder.write("file");

    for (const std::string& path : {link, file, std::string("relative")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(makePrivateDirectory(path).hasValue());
    }
    EXPECT_EQ(makePrivateDirectory(link).error(), std::errc::operation_not_permitted);
    EXPECT_EQ(modeOf(target), 0755u) << "the link's target keeps its rights";
}

TEST(ExclusiveFileLockTest, OneHolderAtATimeAndTheLockComesFreeWhenTheHolderGoes) {
    TemporaryFolder folder;
    const std::string path = folder / "instance.lock";
    std::optional<ExclusiveFileLock> first;
    {
        auto acquired = ExclusiveFileLock::tryAcquire(path);
        ASSERT_TRUE(acquired.hasValue()) << acquired.error().message();
        first.emplace(std::move(acquired).value());
    }
    EXPECT_TRUE(first->isHeld());
    EXPECT_EQ(modeOf(path), 0600u);

    auto second = ExclusiveFileLock::tryAcquire(path);
    ASSERT_FALSE(second.hasValue());
    EXPECT_EQ(second.error(), std::errc::resource_unavailable_try_again);

    first.reset();
    EXPECT_TRUE(ExclusiveFileLock::tryAcquire(path).hasValue());
}

TEST(ExclusiveFileLockTest, AnotherProcessHoldsItUntilItIsKilledAndThenItIsFree) {
    TemporaryFolder folder;
    const std::string path = folder / "instance.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = ExclusiveFileLock::tryAcquire(path);
        const char answer = held.hasValue() ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_FALSE(ExclusiveFileLock::tryAcquire(path).hasValue());

    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(ExclusiveFileLock::tryAcquire(path).hasValue());
}

TEST(ExclusiveFileLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    TemporaryFolder folder;
    const std::string target = folder.write("elsewhere", "keep");
    const std::string link = folder / "instance.lock";
    std::filesystem::create_symlink(target, link);
    EXPECT_FALSE(ExclusiveFileLock::tryAcquire(link).hasValue());
    EXPECT_EQ(TemporaryFolder::read(target), "keep");
}

} // namespace
} // namespace orrinel::platform
