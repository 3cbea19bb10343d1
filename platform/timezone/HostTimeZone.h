#pragma once

#include <string>

namespace orrinel::platform {

// The machine's current time zone as an IANA identifier: TZ when it is set, else the zone /etc/localtime
// names. Read afresh on every call, so a change of zone while the program runs is followed.
std::string hostTimeZoneId();

} // namespace orrinel::platform
