#include "adapters/login_item/SystemLoginItem.h"

#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/LoginItemReconciler.h"
#include "core/model/Orrinel.h"
#include "tests/support/RecordingLogSink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

// The live login item against real files in a temporary configuration folder.
class SystemLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = root / "orrinel";
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    fs::path file() const { return root / "autostart" / "org.example.App.desktop"; }
    void writeFile(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
    std::shared_ptr<SystemLoginItem> service() {
        return std::make_shared<SystemLoginItem>(AutostartEntry(file()), program, "Orrinel");
    }

    testing::TemporaryFolder temp;
    fs::path root = temp.path();
    fs::path program;
    testing::ScopedLogRecording logs;
};

TEST_F(SystemLoginItemTest, ReconcilesEveryStatusOfTheTableWithRealFiles) {
    using S = LoginItemStatus;
    const std::string valid = "[Desktop Entry]\nType=Application\nExec=" + program.string() + "\n";
    struct Case {
        const char* name;
        std::optional<std::string> file;
        LoginItemStatus before;
        bool wanted;
        LoginItemStatus after;
        bool fileRemains;
    };
    const Case cases[] = {
        {"on, no file", std::nullopt, S::notRegistered, true, S::enabled, true},
        {"on, valid file", valid, S::enabled, true, S::enabled, true},
        {"on, switched off by the user", "[Desktop Entry]\nHidden=true\nExec=" + program.string() + "\n",
         S::requiresApproval, true, S::requiresApproval, true},
        {"on, gnome switch off", valid + "X-GNOME-Autostart-enabled=false\n", S::requiresApproval, true,
         S::requiresApproval, true},
        {"on, program gone", "[Desktop Entry]\nExec=/gone/orrinel\n", S::notFound, true, S::enabled, true},
        {"off, valid file", valid, S::enabled, false, S::notRegistered, false},
        {"off, switched off by the user", valid + "Hidden=true\n", S::requiresApproval, false,
         S::notRegistered, false},
        {"off, no file", std::nullopt, S::notRegistered, false, S::notRegistered, false},
        {"off, program gone", "[Desktop Entry]\nExec=/gone/orrinel\n", S::notFound, false, S::notFound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (c.file) {
            writeFile(*c.file);
        }
        LoginItem item(service(), "Orrinel");
        EXPECT_EQ(item.status(), c.before);
        EXPECT_EQ(item.apply(c.wanted), c.after);
        EXPECT_EQ(fs::exists(file()), c.fileRemains);
    }
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SystemLoginItemTest, AFailedRegistrationIsLoggedOnceAndTheNoticeSaysSo) {
    // The autostart folder's place is taken by a plain file, so nothing can be written below it.
    std::ofstream(root / "autostart") << "in the way";
    LoginItem item(service(), "Orrinel");
    const LoginItemStatus status = item.apply(true);
    EXPECT_EQ(status, LoginItemStatus::notRegistered);
    EXPECT_EQ(LoginItemReconciler::notice(true, status), LoginItemNotice::willNotLaunch);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].message.rfind("Orrinel: login item register failed — ", 0), 0u)
        << logs.lines()[0].message;
}

TEST_F(SystemLoginItemTest, TheApplicationsOwnEntryStartsThisProgram) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    SystemLoginItem live("Orrinel");
    EXPECT_EQ(live.status(), LoginItemStatus::notRegistered);
    ASSERT_TRUE(live.registerItem());
    saved ? ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");

    const fs::path written = root / "autostart" / (std::string(Orrinel::bundleIdentifier) + ".desktop");
    std::ifstream in(written);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("Name=Orrinel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=" + AutostartEntry::currentExecutable().string()), std::string::npos) << text;
    EXPECT_EQ(AutostartEntry(written).state(), AutostartState::enabled);
}

} // namespace
} // namespace orrinel
