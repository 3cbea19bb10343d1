#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// How many files were renamed since the last heartbeat, as usage signals report it.
class RenameBucket {
public:
    enum Value : uint8_t { none, light, normal, heavy, veryHeavy };
    constexpr RenameBucket(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Zero and negative counts are none; "100+" begins at 101, so 100 itself is heavy.
    static constexpr RenameBucket fromCount(int64_t count) {
        if (count <= 0) {
            return none;
        }
        if (count <= 5) {
            return light;
        }
        if (count <= 20) {
            return normal;
        }
        if (count <= 100) {
            return heavy;
        }
        return veryHeavy;
    }
    static constexpr std::array<RenameBucket, 5> allCases() {
        return {none, light, normal, heavy, veryHeavy};
    }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"0", "1-5", "6-20", "21-100", "100+"};
        return raw[m_value];
    }
    static constexpr std::optional<RenameBucket> fromRawValue(std::string_view raw) {
        return caseWithRawValue<RenameBucket>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::RenameBucket> {
    std::size_t operator()(orrinel::RenameBucket value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::RenameBucket::Value>(value));
    }
};
