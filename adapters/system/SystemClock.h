#pragma once

#include "core/model/Clock.h"

namespace orrinel {

// The live clock: the system's wall-clock date and time zone at the moment of each read.
class SystemClock final : public Clock {
public:
    Date now() const override;
    std::string timeZoneId() const override;
};

} // namespace orrinel
