#pragma once

#include "core/model/Clock.h"

#include <string>
#include <string_view>
#include <utility>

namespace orrinel {

// A clock that never moves: the UI-test mode freezes time at a scenario's date with it.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Date now, std::string timeZoneId = "UTC")
        : m_now(now), m_timeZoneId(std::move(timeZoneId)) {}
    // The text must be an internet date-time the caller wrote itself; anything else stops the program.
    static FixedClock fromIso8601(std::string_view text) {
        return FixedClock(Clock::requireInternetDateTime(text));
    }

    Date now() const override { return m_now; }
    std::string timeZoneId() const override { return m_timeZoneId; }

private:
    Date m_now;
    std::string m_timeZoneId;
};

} // namespace orrinel
