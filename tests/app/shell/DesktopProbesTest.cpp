/*
 * Checks power, temperature and folder-picker code against folders made for each case, so the
 * results do not hang on the machine's own hardware or user folders. The sysfs tests write small
 * attribute files under a temporary root and pass that root in, first to the plain reading
 * functions and then to the live probes. The probes update on their own, so their tests run the Qt
 * event loop until the expected answer shows. The picker tests set up a home folder and point the
 * environment at it before the dialog is made, because the start folder depends on both.
 */
#include "app/shell/desktop/FolderPicker.h"
#include "app/shell/desktop/LiveProbes.h"
#include "app/shell/desktop/SysfsReadings.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TemporaryFolder.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {
namespace {

using testing::ScopedVariable;

using namespace std::chrono_literals;
using Attributes = std::map<std::string, std::string>;

// A fake sysfs class folder: one sub-folder per device with its attribute files.
class FakeSysfs {
public:
    // Calling this again for the same device rewrites the named files and leaves its others alone,
    // which is how a test raises a temperature under a running probe. Opening the stream empties
    // the file before the value goes in, so a probe reading at that moment can find nothing there;
    // tests should wait for the final state, not for the next read.
    void add(const std::string& device, const Attributes& attributes) {
        const std::filesystem::path folder = root() / device;
        std::filesystem::create_directories(folder);
        for (const auto& [name, value] : attributes) {
            std::ofstream(folder / name) << value << "\n";
        }
    }
    // The "class" folder does not exist until the first add() makes it along with the device
    // folder. A test that may add no device has to create it.
    std::filesystem::path root() const { return std::filesystem::path(m_folder.path()) / "class"; }

private:
    // Probes are given a path inside this folder, so a test declares the fake before the probe;
    // the probe is then destroyed first.
    testing::TemporaryFolder m_folder;
};

const Attributes laptopBattery(std::string status) {
    return {{"type", "Battery"}, {"scope", "System"}, {"status", status}};
}
const Attributes mains(bool online) {
    return {{"type", "Mains"}, {"online", online ? "1" : "0"}};
}
// Differs from the laptop battery in its scope alone, so a changed answer can only come from that
// attribute.
const Attributes mouseBattery(std::string status) {
    return {{"type", "Battery"}, {"scope", "Device"}, {"status", status}};
}

TEST(PowerSupplies, OnBatteryOnlyWhenASystemBatteryDischargesAndNoMainsIsOnline) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, Attributes>> devices;
        bool onBattery;
    };
    // The rule the table pins down: a system battery, or one without a scope, must say
    // "Discharging", and no other supply may be online. With BAT0 discharging, an AC value of "0"
    // gives true, while "1", "yes" or no online file at all gives false: an unclear mains supply
    // counts as online. An unreadable battery status counts as not discharging.
    const std::vector<Case> cases = {
        {"desktop without a battery", {{"AC", mains(true)}}, false},
        {"nothing at all", {}, false},
        {"laptop unplugged", {{"BAT0", laptopBattery("Discharging")}, {"AC", mains(false)}}, true},
        {"laptop unplugged, no mains entry", {{"BAT0", laptopBattery("Discharging")}}, true},
        {"laptop plugged in and charging", {{"BAT0", laptopBattery("Charging")}, {"AC", mains(true)}}, false},
        {"a discharging battery while mains is online",
         {{"BAT0", laptopBattery("Discharging")}, {"AC", mains(true)}},
         false},
        {"laptop full on mains", {{"BAT0", laptopBattery("Full")}, {"AC", mains(true)}}, false},
        {"a discharging mouse battery on a desktop",
         {{"hidpp_battery_0", mouseBattery("Discharging")}},
         false},
        {"a battery without a scope belongs to the system",
         {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}},
         true},
        {"USB-C supply online",
         {{"BAT0", laptopBattery("Discharging")}, {"ucsi-source-psy", {{"type", "USB"}, {"online", "1"}}}},
         false},
        {"a battery whose status cannot be read", {{"BAT0", {{"type", "Battery"}}}}, false},
        {"garbage in the online file",
         {{"BAT0", laptopBattery("Discharging")}, {"AC", {{"type", "Mains"}, {"online", "yes"}}}},
         false},
        {"a mains supply without an online file",
         {{"BAT0", laptopBattery("Discharging")}, {"AC", {{"type", "Mains"}}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSysfs sysfs;
        // Needed for the case with no devices, which is about an empty folder; a folder that does
        // not exist is checked apart, after the loop.
        std::filesystem::create_directories(sysfs.root());
        for (const auto& [device, attributes] : c.devices) {
            sysfs.add(device, attributes);
        }
        EXPECT_EQ(sysfs::isOnBattery(sysfs.root()), c.onBattery);
    }
    // A missing class folder means mains power, not an error.
    EXPECT_FALSE(sysfs::isOnBattery("/nonexistent/power_supply"));
}

// Builds the files of one thermal zone. The trip at index 0, {"active", "50000"}, becomes
// trip_point_0_type with "active" and trip_point_0_temp with "50000". Temperatures are thousandths
// of a degree Celsius, kept as text so that a case can also pass something that is no number.
Attributes zone(std::string temp, std::vector<std::pair<std::string, std::string>> trips,
                std::string mode = "") {
    Attributes attributes{{"temp", temp}};
    // An empty mode leaves the file out altogether, so the cases that pass none also show that a
    // zone without a mode file counts as enabled.
    if (!mode.empty()) {
        attributes["mode"] = mode;
    }
    for (std::size_t i = 0; i < trips.size(); ++i) {
        attributes["trip_point_" + std::to_string(i) + "_type"] = trips[i].first;
        attributes["trip_point_" + std::to_string(i) + "_temp"] = trips[i].second;
    }
    return attributes;
}

TEST(ThermalZones, MapTheirTripPointsToTheFourStates) {
    // Reaching a trip point is enough: 50000 equals the active one and gives fair. 86000 is past
    // passive (85000) but below hot (95000), which gives serious, and both hot and critical end in
    // the critical state.
    const std::vector<std::pair<std::string, std::string>> trips = {
        {"active", "50000"}, {"passive", "85000"}, {"hot", "95000"}, {"critical", "105000"}};
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, Attributes>> zones;
        ThermalState expected;
    };
    const std::vector<Case> cases = {
        {"cool", {{"thermal_zone0", zone("40000", trips)}}, ThermalState::nominal},
        {"fans on", {{"thermal_zone0", zone("50000", trips)}}, ThermalState::fair},
        {"throttling", {{"thermal_zone0", zone("86000", trips)}}, ThermalState::serious},
        {"hot", {{"thermal_zone0", zone("95000", trips)}}, ThermalState::critical},
        {"critical", {{"thermal_zone0", zone("110000", trips)}}, ThermalState::critical},
        {"the hottest zone counts",
         {{"thermal_zone0", zone("40000", trips)}, {"thermal_zone1", zone("90000", trips)}},
         ThermalState::serious},
        {"a disabled zone is ignored",
         {{"thermal_zone0", zone("110000", trips, "disabled")}},
         ThermalState::nominal},
        {"an enabled zone counts",
         {{"thermal_zone0", zone("110000", trips, "enabled")}},
         ThermalState::critical},
        {"zero trip points are ignored",
         {{"thermal_zone0", zone("30000", {{"critical", "0"}, {"passive", "-1"}})}},
         ThermalState::nominal},
        {"an unreadable temperature is ignored",
         {{"thermal_zone0", zone("n/a", trips)}},
         ThermalState::nominal},
        {"cooling devices are not zones",
         {{"cooling_device0", zone("110000", trips)}},
         ThermalState::nominal},
        {"no zones", {}, ThermalState::nominal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSysfs sysfs;
        std::filesystem::create_directories(sysfs.root());
        for (const auto& [name, attributes] : c.zones) {
            sysfs.add(name, attributes);
        }
        EXPECT_EQ(sysfs::thermalState(sysfs.root()), c.expected);
    }
    // A machine without thermal zones is taken to be cool, so a missing folder gives the same
    // answer as an empty one.
    EXPECT_EQ(sysfs::thermalState("/nonexistent/thermal"), ThermalState::nominal);
}

TEST(LiveThermalProbe, FollowsTheZonesFromItsOwnThread) {
    FakeSysfs sysfs;
    sysfs.add("thermal_zone0", zone("30000", {{"passive", "80000"}}));
    LiveThermalProbe probe(sysfs.root(), 5ms);
    // Waits for a finished read first; otherwise the nominal check could pass on a value the probe
    // held before it had looked at the zone.
    ASSERT_TRUE(testing::processEventsUntil([&] { return probe.reads() > 0; }));
    EXPECT_EQ(probe.thermalState(), ThermalState::nominal);
    // Now 90000 is above the passive trip of 80000. The probe notices at a later read, hence the
    // wait in place of a direct check.
    sysfs.add("thermal_zone0", zone("90000", {{"passive", "80000"}}));
    EXPECT_TRUE(testing::processEventsUntil([&] { return probe.thermalState() == ThermalState::serious; }));
}

TEST(LivePowerProbe, WithoutUPowerReadsThePowerSuppliesAndAMouseBatteryIsMains) {
    FakeSysfs sysfs;
    sysfs.add("hidpp_battery_0", mouseBattery("Discharging"));
    // The socket path does not exist, so this connection cannot come up and the probe is left with
    // the power supply folder as its source.
    const QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                QStringLiteral("orrinel-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    LivePowerProbe probe(noBus, sysfs.root(), 5ms);
    EXPECT_FALSE(probe.usesUPower());
    // The condition never holds, so this simply lets 30 ms pass, time for several reads at 5 ms.
    // Checking at once could give false merely because the mouse battery had not been read yet.
    testing::processEventsUntil([] { return false; }, 30ms);
    EXPECT_FALSE(probe.isOnBatteryPower());
    // The battery appears while the probe is running, so the device list has to be read afresh and
    // not just once at the start.
    sysfs.add("BAT0", laptopBattery("Discharging"));
    EXPECT_TRUE(testing::processEventsUntil([&] { return probe.isOnBatteryPower(); }));
}

// The Downloads folder is the user's, wherever the desktop's user folders put it: a home of the test's own
// whose user-dirs file names a Downloads folder by another name, so the start is not the home nor a guess.
// Without that folder the picker starts at home, never in the program's working folder.
TEST(FolderPicker, ChoosesOneFolderWithoutANewFolderButtonStartingInDownloadsElseAtHome) {
    const struct {
        const char* name;
        const char* userDirs; // the user-dirs file, none when empty
        bool makeFolder;      // whether "Fetched files" exists
        bool startsInDownloads;
    } cases[] = {
        {"the desktop's download folder", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n", true, true},
        {"a download folder that is not there", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n", false, false},
        {"no user folders and no Downloads", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TemporaryFolder home;
        const std::filesystem::path downloads = std::filesystem::path(home.path()) / "Fetched files";
        if (c.makeFolder) {
            std::filesystem::create_directories(downloads);
        }
        std::filesystem::create_directories(std::filesystem::path(home.path()) / ".config");
        // Tests the first character: an empty string starts with its terminating zero, so no
        // user-dirs file is written for that case.
        if (*c.userDirs) {
            std::ofstream(std::filesystem::path(home.path()) / ".config" / "user-dirs.dirs") << c.userDirs;
        }
        const ScopedVariable homeVariable("HOME", home.path());
        // A value of XDG_CONFIG_HOME already in the environment would win over the .config folder
        // below HOME, and the real user's folders would be read, so both variables are set.
        const ScopedVariable configVariable("XDG_CONFIG_HOME", home.path() + "/.config");
        // If the two were the same folder, the cases that fall back to home could not tell it from
        // the working folder.
        ASSERT_NE(QDir::currentPath().toStdString(), home.path());

        const auto dialog = FolderPicker::makeDialog();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)); // Qt's dialog offers no new folder then
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(),
                  c.startsInDownloads ? downloads.string() : home.path());
    }
}

TEST(FolderPicker, KeepsTheBytesOfANameThatIsNotUtf8) {
    testing::TemporaryFolder temporary;
    // The byte 0xe9 followed by a space is not valid UTF-8. Qt puts a replacement character in its
    // place, so encoding the shown name again does not give the bytes on disk, and the real folder
    // has to be found by comparing names.
    const std::filesystem::path latin1 = std::filesystem::path(temporary.path()) / "caf\xe9 scans";
    std::filesystem::create_directories(latin1 / "inner");
    const std::filesystem::path plain = std::filesystem::path(temporary.path()) / "Inbox";
    std::filesystem::create_directory(plain);

    // What the dialog shows for them: Qt's reading of the bytes.
    const auto shown = [](const std::filesystem::path& path) {
        return QFile::decodeName(QByteArray::fromStdString(path.string()));
    };
    EXPECT_EQ(FolderPicker::folderOnDisk(shown(plain)), plain);
    EXPECT_EQ(FolderPicker::folderOnDisk(shown(latin1)), latin1);
    // Here the odd byte sits in a parent folder, so matching only the last part of the path would
    // not be enough.
    EXPECT_EQ(FolderPicker::folderOnDisk(shown(latin1 / "inner")), latin1 / "inner");

    // Two names that Qt reads alike cannot be told apart: better none than the wrong folder.
    std::filesystem::create_directory(std::filesystem::path(temporary.path()) / "caf\xe8 scans");
    // The same question had an answer before the second folder was made: the result depends on
    // what is on disk at the time of the call.
    EXPECT_EQ(FolderPicker::folderOnDisk(shown(latin1)), std::nullopt);
    EXPECT_EQ(FolderPicker::folderOnDisk(QStringLiteral("/nonexistent/folder")), std::nullopt);
}

} // namespace
} // namespace orrinel
