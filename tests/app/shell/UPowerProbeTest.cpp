/*
 * Tests how the power probe learns whether the machine runs on battery, with a private D-Bus
 * daemon in place of the system's bus. The fixture starts the daemon and hands out named
 * connections to it. In one test a fake UPower answers the probe's property request and then
 * signals changes, and in the other nobody owns the service and the probe falls back to a folder
 * of power supply files. Replies and signals travel through the event loop, so the tests process
 * events until the expected state appears.
 */
#include "app/shell/desktop/LiveProbes.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/support/TemporaryFolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString path = QStringLiteral("/org/freedesktop/UPower");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's one property that the probe asks for, answered on a private bus.
class FakeUPower final : public QDBusVirtualObject {
public:
    explicit FakeUPower(bool onBattery) : m_onBattery(onBattery) {}

    // An empty text gives no description of the object, and the calls are still handled below.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == properties && message.member() == QStringLiteral("Get") &&
            message.arguments().value(1).toString() == QStringLiteral("OnBattery")) {
            ++m_asked;
            // The reply of Get has the D-Bus type variant, so the bool is wrapped in a
            // QDBusVariant. A bare bool would give the reply another signature.
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_onBattery))));
        }
        // False tells Qt that the message was not handled here.
        return false;
    }

    // Tells the bus, as UPower does when the machine is plugged in or out.
    void change(bool onBattery, const QDBusConnection& connection) {
        m_onBattery = onBattery;
        QDBusMessage signal =
            QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
        // The signal's arguments are fixed by the D-Bus standard: the interface, the changed
        // properties with their values, and the names of properties that changed without a value.
        signal << service << QVariantMap{{QStringLiteral("OnBattery"), onBattery}} << QStringList{};
        connection.send(signal);
    }
    int asked() const { return m_asked; }

private:
    bool m_onBattery;
    int m_asked = 0;
};

// A bus of its own for one test: a dbus-daemon started here and ended by its process when the test ends.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is missing: scripts/install-deps installs it";
        // With --nofork the daemon stays the process started here, so terminate in TearDown
        // reaches it. Its address comes as one line on descriptor 1, the output that QProcess
        // reads.
        m_daemon.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:dir=") + QString::fromStdString(m_folder.path())});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(testing::processEventsUntil([&] { return m_daemon.canReadLine(); }, 5s));
        // The line ends with a newline that is not part of the address, hence the trim.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    void TearDown() override {
        // Qt keeps connections by name for the whole process. Without this, the next test asking
        // for "probe" would get the old connection to a daemon that has ended.
        for (const QString& name : m_connections) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    QDBusConnection connect(const QString& name) {
        m_connections.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    testing::TemporaryFolder m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

using UPowerProbe = PrivateBus;

TEST_F(UPowerProbe, AsksUPowerOnceWithoutWaitingAndFollowsItsChanges) {
    QDBusConnection upowerSide = connect(QStringLiteral("fake-upower"));
    ASSERT_TRUE(upowerSide.isConnected());
    FakeUPower upower(true);
    // The object is registered before the service name, so whoever finds the name on the bus also
    // finds the object behind it.
    ASSERT_TRUE(upowerSide.registerVirtualObject(path, &upower));
    ASSERT_TRUE(upowerSide.registerService(service));

    QDBusConnection probeSide = connect(QStringLiteral("probe"));
    // The sysfs tree would say mains: the answer must come from UPower.
    LivePowerProbe probe(probeSide, "/nonexistent/power_supply", 5ms);
    EXPECT_FALSE(probe.isOnBatteryPower()); // asked, not answered yet: the constructor did not wait
    ASSERT_TRUE(testing::processEventsUntil([&] { return probe.usesUPower(); }));
    EXPECT_TRUE(probe.isOnBatteryPower());

    upower.change(false, upowerSide);
    // The fake answers no new question here: the count of 1 at the end proves that the probe took
    // both changes from the signals.
    EXPECT_TRUE(testing::processEventsUntil([&] { return !probe.isOnBatteryPower(); }));
    upower.change(true, upowerSide);
    EXPECT_TRUE(testing::processEventsUntil([&] { return probe.isOnBatteryPower(); }));
    EXPECT_EQ(upower.asked(), 1);
}

TEST_F(UPowerProbe, WithoutUPowerOnTheBusReadsThePowerSupplies) {
    testing::TemporaryFolder supplies;
    // The folder imitates the sysfs layout, one folder for each supply with its type and status in
    // small files.
    const std::filesystem::path battery = std::filesystem::path(supplies.path()) / "BAT0";
    std::filesystem::create_directories(battery);
    std::ofstream(battery / "type") << "Battery\n";
    std::ofstream(battery / "status") << "Discharging\n";

    LivePowerProbe probe(connect(QStringLiteral("probe")), supplies.path(), 5ms);
    EXPECT_TRUE(testing::processEventsUntil([&] { return probe.isOnBatteryPower(); }));
    EXPECT_FALSE(probe.usesUPower());
}

} // namespace
} // namespace orrinel
