#pragma once

#include "core/engine/WorkConditions.h"

#include <memory>
#include <mutex>
#include <optional>

namespace orrinel {

class PowerProbe;
class ThermalProbe;

// The work conditions where any thread can read them. The GUI thread sets what the user chose and whether the
// history could be written, as they change; the machine's power and heat come from the probes (or are fixed),
// which answer from any thread without waiting. A drain takes them afresh on its own thread for every file,
// so that a pause pressed during the drain stops it at the next file.
class SharedConditions {
public:
    // Given fixed conditions, their power and heat are used and the probes are not asked; no probe reads as
    // mains and nominal.
    SharedConditions(std::optional<WorkConditions> fixed, std::shared_ptr<PowerProbe> power,
                     std::shared_ptr<ThermalProbe> thermal);

    // From the GUI thread, whenever one of them changes.
    void set(bool renamesOnBatteryToo, bool isPaused, bool historyWritable);
    // From any thread.
    WorkConditions current() const;

private:
    const std::optional<WorkConditions> m_fixed;
    const std::shared_ptr<PowerProbe> m_power;
    const std::shared_ptr<ThermalProbe> m_thermal;
    mutable std::mutex m_mutex;
    bool m_renamesOnBatteryToo = true;
    bool m_isPaused = false;
    bool m_historyWritable = true;
};

} // namespace orrinel
