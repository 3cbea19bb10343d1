#include "platform/autostart/AutostartEntry.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

class AutostartEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = root / "bin dir" / "orrinel 100%";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    void writeFile(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
    fs::path file() const { return root / "config" / "autostart" / "org.example.App.desktop"; }
    std::string readFile() const {
        std::ifstream in(file());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing::TemporaryFolder temp;
    fs::path root = temp.path();
    fs::path program;
};

TEST_F(AutostartEntryTest, InstallWritesAnEntryTheSessionStarts) {
    AutostartEntry entry(file());
    EXPECT_EQ(entry.state(), AutostartState::absent);
    ASSERT_TRUE(entry.install("Orrinel", program));
    EXPECT_EQ(entry.state(), AutostartState::enabled);
    EXPECT_EQ(readFile(), "[Desktop Entry]\nType=Application\nName=Orrinel\nExec=\"" + root.string() +
                              "/bin dir/orrinel 100%%\"\n");
    // Nothing but the entry itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator{}), 1);

    ASSERT_TRUE(entry.remove());
    EXPECT_EQ(entry.state(), AutostartState::absent);
    EXPECT_TRUE(entry.remove()) << "removing what is not there succeeds";
}

TEST_F(AutostartEntryTest, ReadsWhatTheUserOrTheSystemDidToTheFile) {
    struct Case {
        const char* name;
        std::string text;
        AutostartState state;
    };
    const std::string exec = "Exec=\"" + program.string() + "\"\n";
    const Case cases[] = {
        {"plain", "[Desktop Entry]\n" + exec, AutostartState::enabled},
        {"hidden", "[Desktop Entry]\nHidden=true\n" + exec, AutostartState::switchedOff},
        {"gnome off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n" + exec,
         AutostartState::switchedOff},
        {"gnome on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n" + exec,
         AutostartState::enabled},
        {"hidden in another group", "[Desktop Entry]\n" + exec + "[Other]\nHidden=true\n",
         AutostartState::enabled},
        {"program gone", "[Desktop Entry]\nExec=/nonexistent/orrinel --x\n",
         AutostartState::executableMissing},
        {"no exec", "[Desktop Entry]\nName=Orrinel\n", AutostartState::executableMissing},
        {"not a desktop entry", "garbage", AutostartState::executableMissing},
        {"program from PATH", "[Desktop Entry]\nExec=sh -c true\n", AutostartState::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.text);
        EXPECT_EQ(AutostartEntry(file()).state(), c.state);
    }
}

TEST_F(AutostartEntryTest, AProgramThatIsNotRunnableCountsAsMissing) {
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    AutostartEntry entry(file());
    ASSERT_TRUE(entry.install("Orrinel", program));
    // Root may run anything with an execute bit, and this file has none.
    EXPECT_EQ(entry.state(), AutostartState::executableMissing);
}

TEST_F(AutostartEntryTest, InstallReplacesASwitchedOffEntry) {
    writeFile("[Desktop Entry]\nHidden=true\nExec=/usr/bin/other\n");
    AutostartEntry entry(file());
    ASSERT_TRUE(entry.install("Orrinel", program));
    EXPECT_EQ(entry.state(), AutostartState::enabled);
}

TEST_F(AutostartEntryTest, FailuresCarryTheReason) {
    // A plain file where the autostart folder should be: neither root nor anyone can write below it.
    fs::create_directories(root / "config");
    std::ofstream(root / "config" / "autostart") << "not a folder";
    AutostartEntry entry(file());
    const auto written = entry.install("Orrinel", program);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().description.find("autostart"), std::string::npos)
        << written.error().description;
    EXPECT_FALSE(entry.install("Orrinel", ""));

    const auto removed = entry.remove();
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.error().description.find("Not a directory"), std::string::npos)
        << removed.error().description;
}

TEST(AutostartLocation, FollowsTheConfigHomeOfTheSession) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig ? savedConfig : "";
    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(AutostartEntry::forApplication("org.example.App").file(),
              "/tmp/cfg/autostart/org.example.App.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(AutostartEntry::userAutostartDirectory(), "/home/tester/.config/autostart");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(AutostartEntry::userAutostartDirectory(), "/home/tester/.config/autostart");
    savedConfig ? ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(AutostartEntry::currentExecutable().is_absolute());
}

} // namespace
} // namespace orrinel
