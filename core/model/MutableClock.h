#pragma once

#include "core/model/Clock.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace orrinel {

// A clock that a test moves by hand. Shared by reference between the services it was given to; every read and
// advance holds the lock only for the copy or the addition.
class MutableClock final : public Clock {
public:
    explicit MutableClock(Date current, std::string timeZoneId = "UTC")
        : m_current(current), m_timeZoneId(std::move(timeZoneId)) {}
    // The text must be an internet date-time the caller wrote itself; anything else stops the program.
    explicit MutableClock(std::string_view iso8601, std::string timeZoneId = "UTC")
        : m_current(Clock::requireInternetDateTime(iso8601)), m_timeZoneId(std::move(timeZoneId)) {}

    MutableClock(const MutableClock&) = delete;
    MutableClock& operator=(const MutableClock&) = delete;

    Date now() const override {
        std::lock_guard lock(m_lock);
        return m_current;
    }

    std::string timeZoneId() const override { return m_timeZoneId; }

    // Fractional and negative amounts are added as they are.
    void advance(double seconds) {
        std::lock_guard lock(m_lock);
        m_current = m_current.adding(seconds);
    }

private:
    Date m_current;
    const std::string m_timeZoneId;
    mutable std::mutex m_lock;
};

} // namespace orrinel
