#pragma once

#include "core/engine/WorkConditions.h"

namespace orrinel {

// How hot the machine runs, as the work conditions need it. Answers from what it last learned, so any thread
// (the GUI thread, a drain for each file) may ask at any time without waiting; anything unreadable reads as
// nominal.
class ThermalProbe {
public:
    virtual ~ThermalProbe() = default;
    virtual ThermalState thermalState() const = 0;
};

} // namespace orrinel
