#pragma once

namespace orrinel {

// Whether the machine runs on battery, as the work conditions need it. Answers from what it last learned, so
// any thread (the GUI thread, a drain for each file) may ask at any time without waiting; any fault reads as
// mains.
class PowerProbe {
public:
    virtual ~PowerProbe() = default;
    virtual bool isOnBatteryPower() const = 0;
};

} // namespace orrinel
