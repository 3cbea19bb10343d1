#pragma once

#include "app/shell/PowerProbe.h"
#include "app/shell/ThermalProbe.h"
#include "app/shell/desktop/SysfsPoller.h"
#include "app/shell/desktop/SysfsReadings.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

class QDBusPendingCallWatcher;

namespace orrinel {

// The battery probe: UPower's "OnBattery" over D-Bus, read asynchronously once and then kept up to date from
// its change signal. When UPower cannot be asked (no system bus, no UPower), the power supplies in sysfs are
// read instead, on a thread of their own. Until the first answer the machine counts as on mains. Lives on the
// GUI thread; isOnBatteryPower() never waits and may be asked from any thread.
class LivePowerProbe final : public QObject, public PowerProbe {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds sysfsInterval{30};

    explicit LivePowerProbe(const QDBusConnection& bus = QDBusConnection::systemBus(),
                            std::filesystem::path sysfsRoot = sysfs::powerSupplyRoot,
                            std::chrono::milliseconds interval = sysfsInterval, QObject* parent = nullptr);
    ~LivePowerProbe() override;

    bool isOnBatteryPower() const override;
    // Whether the answer comes from UPower (else from sysfs, or none yet).
    bool usesUPower() const { return m_usesUPower.load(); }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void askUPower();
    void answered(QDBusPendingCallWatcher* call);
    void fallBackToSysfs();

    QDBusConnection m_bus;
    const std::filesystem::path m_sysfsRoot;
    const std::chrono::milliseconds m_interval;
    std::atomic<bool> m_onBattery = false;
    std::atomic<bool> m_usesUPower = false;
    std::unique_ptr<SysfsPoller<bool>> m_sysfs;
    // Set once m_sysfs exists, for the threads other than the GUI thread that ask.
    std::atomic<const SysfsPoller<bool>*> m_sysfsAnswers = nullptr;
};

// The thermal probe: the thermal zones of sysfs, read on a thread of their own every few seconds.
class LiveThermalProbe final : public ThermalProbe {
public:
    static constexpr std::chrono::seconds interval{10};

    explicit LiveThermalProbe(std::filesystem::path root = sysfs::thermalRoot,
                              std::chrono::milliseconds every = interval);

    ThermalState thermalState() const override;
    unsigned long reads() const { return m_poller.reads(); }

private:
    SysfsPoller<ThermalState::Value> m_poller;
};

} // namespace orrinel
