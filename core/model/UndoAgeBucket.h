#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// How old a rename was when it was undone, as usage signals report it.
class UndoAgeBucket {
public:
    enum Value : uint8_t { minute, hour, day, older };
    constexpr UndoAgeBucket(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // A negative age is a minute; an age that is not a number compares as neither smaller nor equal and is
    // older.
    static constexpr UndoAgeBucket fromSeconds(double seconds) {
        if (seconds < 60) {
            return minute;
        }
        if (seconds < 3600) {
            return hour;
        }
        if (seconds < 86400) {
            return day;
        }
        return older;
    }
    static constexpr std::array<UndoAgeBucket, 4> allCases() { return {minute, hour, day, older}; }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"minute", "hour", "day", "older"};
        return raw[m_value];
    }
    static constexpr std::optional<UndoAgeBucket> fromRawValue(std::string_view raw) {
        return caseWithRawValue<UndoAgeBucket>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::UndoAgeBucket> {
    std::size_t operator()(orrinel::UndoAgeBucket value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::UndoAgeBucket::Value>(value));
    }
};
