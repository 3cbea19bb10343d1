/*
 * Keeps the latest power and thermal readings in memory, so that asking for them costs one or two
 * atomic loads. The power probe subscribes to UPower's changes and asks once for the current
 * value; if the bus is down, or the reply is an error or not a boolean, it starts a sysfs poller
 * instead. That switch goes one way: once the poller is published, isOnBatteryPower reads it
 * alone. The thermal probe has a poller from the start.
 */
#include "app/shell/desktop/LiveProbes.h"

#include "core/foundation/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace orrinel {
namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString onBatteryProperty = QStringLiteral("OnBattery");

} // namespace

LivePowerProbe::LivePowerProbe(const QDBusConnection& bus, std::filesystem::path sysfsRoot,
                               std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_bus(bus), m_sysfsRoot(std::move(sysfsRoot)), m_interval(interval) {
    askUPower();
}

LivePowerProbe::~LivePowerProbe() = default;

bool LivePowerProbe::isOnBatteryPower() const {
    // Readers on other threads go through this atomic pointer, since reading m_sysfs itself while
    // the GUI thread assigns it would be a data race. While it is null, the value last stored from
    // UPower answers.
    if (const auto* sysfs = m_sysfsAnswers.load()) {
        return sysfs->latest();
    }
    return m_onBattery.load();
}

void LivePowerProbe::askUPower() {
    if (!m_bus.isConnected()) {
        fallBackToSysfs();
        return;
    }
    // Subscribed before asking, so that no change between the answer and the subscription is missed.
    m_bus.connect(upowerService, upowerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(upowerService, upowerPath, propertiesInterface, QStringLiteral("Get"));
    get << upowerInterface << onBatteryProperty;
    // Parented to the probe, so a reply still pending when the probe is destroyed reaches no slot.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &LivePowerProbe::answered);
}

void LivePowerProbe::answered(QDBusPendingCallWatcher* call) {
    // This slot runs inside the watcher's own signal, so the watcher must outlive the call.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A reply may succeed and still carry another type, which toBool would quietly convert, so the
    // type is checked first.
    if (reply.isError() || reply.value().variant().typeId() != QMetaType::Bool) {
        log::notice("shell", "UPower did not answer ({}); reading the power supplies instead",
                    reply.error().message().toStdString());
        m_bus.disconnect(upowerService, upowerPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                         this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        fallBackToSysfs();
        return;
    }
    m_onBattery.store(reply.value().variant().toBool());
    m_usesUPower.store(true);
}

void LivePowerProbe::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList&) {
    // The signal names the interface whose properties changed, and others may share this object
    // path. Once polling has begun, a late signal is ignored.
    if (interface != upowerInterface || m_sysfs) {
        return;
    }
    // The map holds just the properties that changed; without this one, the stored value stands.
    const auto value = changed.find(onBatteryProperty);
    if (value != changed.end() && value->typeId() == QMetaType::Bool) {
        m_onBattery.store(value->toBool());
        m_usesUPower.store(true);
    }
}

void LivePowerProbe::fallBackToSysfs() {
    // Once: a poller that others may be reading is never replaced.
    if (m_sysfs) {
        return;
    }
    m_sysfs = std::make_unique<SysfsPoller<bool>>([root = m_sysfsRoot] { return sysfs::isOnBattery(root); },
                                                  m_interval, false);
    // Published after construction, so a thread that sees the pointer finds a complete poller.
    // Until its first read ends, that poller answers false, meaning mains.
    m_sysfsAnswers.store(m_sysfs.get());
}

// The poller's thread starts here and reads at once; until that read ends, the answer is nominal.
LiveThermalProbe::LiveThermalProbe(std::filesystem::path root, std::chrono::milliseconds every)
    : m_poller(
          [root = std::move(root)] { return static_cast<ThermalState::Value>(sysfs::thermalState(root)); },
          every, ThermalState::nominal) {}

ThermalState LiveThermalProbe::thermalState() const {
    return m_poller.latest();
}

} // namespace orrinel
