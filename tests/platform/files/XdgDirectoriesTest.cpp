#include "platform/files/XdgDirectories.h"

#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace orrinel::platform {
namespace {

using testing::ScopedVariable;

TEST(XdgDirectories, FollowTheBaseDirectoryRules) {
    ScopedVariable home("HOME", "/home/ada");
    struct Case {
        std::optional<std::string> data;
        std::optional<std::string> config;
        std::string wantData;
        std::string wantConfig;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/home/ada/.local/share", "/home/ada/.config"},
        {"/srv/data", "/srv/config", "/srv/data", "/srv/config"},
        {"", "", "/home/ada/.local/share", "/home/ada/.config"},
        // A relative value is invalid by the rules and must be ignored.
        {"relative/data", "cfg", "/home/ada/.local/share", "/home/ada/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantData);
        ScopedVariable data("XDG_DATA_HOME", c.data);
        ScopedVariable config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(xdgDataHome(), c.wantData);
        EXPECT_EQ(xdgConfigHome(), c.wantConfig);
    }
}

TEST(XdgDirectories, ApplicationSupportFolderIsMadePrivateWithItsParents) {
    testing::TemporaryFolder root;
    ScopedVariable data("XDG_DATA_HOME", root / "deep/share");
    auto made = makeApplicationSupportDirectory("org.example.App");
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_EQ(*made, root / "deep/share/org.example.App");
    struct stat status {};
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Asking again finds the folder that is there.
    EXPECT_TRUE(makeApplicationSupportDirectory("org.example.App"));
}

TEST(XdgDirectories, ApplicationSupportFolderFailsWhereAFileStands) {
    testing::TemporaryFolder root;
    root.write("share/org.example.App", "not a folder");
    ScopedVariable data("XDG_DATA_HOME", root / "share");
    auto made = makeApplicationSupportDirectory("org.example.App");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), std::make_error_condition(std::errc::not_a_directory));
}

} // namespace
} // namespace orrinel::platform
