/*
 * Puts together a snapshot of the work conditions from two sources: the machine's power and heat,
 * from fixed values or the probes, and the three flags that set() stores. The mutex guards the
 * flags alone, since the other members are const.
 */
#include "app/shell/SharedConditions.h"

#include "app/shell/PowerProbe.h"
#include "app/shell/ThermalProbe.h"

namespace orrinel {

SharedConditions::SharedConditions(std::optional<WorkConditions> fixed, std::shared_ptr<PowerProbe> power,
                                   std::shared_ptr<ThermalProbe> thermal)
    : m_fixed(std::move(fixed)), m_power(std::move(power)), m_thermal(std::move(thermal)) {}

void SharedConditions::set(bool renamesOnBatteryToo, bool isPaused, bool historyWritable) {
    std::lock_guard lock(m_mutex);
    m_renamesOnBatteryToo = renamesOnBatteryToo;
    m_isPaused = isPaused;
    m_historyWritable = historyWritable;
}

WorkConditions SharedConditions::current() const {
    WorkConditions conditions;
    if (m_fixed) {
        conditions.power = m_fixed->power;
        conditions.thermal = m_fixed->thermal;
    } else {
        conditions.power = m_power && m_power->isOnBatteryPower() ? PowerState::battery : PowerState::mains;
        conditions.thermal = m_thermal ? m_thermal->thermalState() : ThermalState(ThermalState::nominal);
    }
    // Taken after the probes have answered, so set() does not wait for them, and the three flags
    // come from the same set() call.
    std::lock_guard lock(m_mutex);
    conditions.renamesOnBatteryToo = m_renamesOnBatteryToo;
    conditions.isPaused = m_isPaused;
    conditions.historyWritable = m_historyWritable;
    return conditions;
}

} // namespace orrinel
