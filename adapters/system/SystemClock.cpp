#include "adapters/system/SystemClock.h"

#include <chrono>

namespace orrinel {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnix(std::chrono::duration<double>(sinceEpoch).count());
}

} // namespace orrinel
