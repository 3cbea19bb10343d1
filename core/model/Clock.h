#pragma once

#include "core/foundation/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// The one source of the current date for the core: services are given a clock, so that tests and the UI-test
// mode can fix or move time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // The IANA time zone in which dates become calendar days in names: the machine's for the live clock, a
    // fixed one for tests and the UI-test mode, so that the core never asks the host.
    virtual std::string timeZoneId() const = 0;

    // An internet date-time such as 2026-07-14T08:00:00Z or 2026-07-14T10:00:00+02:00: full date and time, no
    // fraction of a second, a zone of "Z" or a signed hours-and-minutes offset. None for anything else.
    static std::optional<Date> parseInternetDateTime(std::string_view text);
    // The same for texts the program wrote itself: an unparsable one is a programming error and stops the
    // program.
    static Date requireInternetDateTime(std::string_view text);
};

} // namespace orrinel
