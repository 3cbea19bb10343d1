#include "adapters/system/SystemClock.h"

#include "platform/timezone/HostTimeZone.h"

#include <chrono>

namespace orrinel {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnix(std::chrono::duration<double>(sinceEpoch).count());
}

std::string SystemClock::timeZoneId() const {
    return platform::hostTimeZoneId();
}

} // namespace orrinel
