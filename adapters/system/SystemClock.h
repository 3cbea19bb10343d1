#pragma once

#include "core/model/Clock.h"

namespace orrinel {

// The live clock: the system's wall-clock date at the moment of each read.
class SystemClock final : public Clock {
public:
    Date now() const override;
};

} // namespace orrinel
