#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// How many renames were undone since the last heartbeat, as usage signals report it.
class UndoBucket {
public:
    enum Value : uint8_t { none, one, few, many };
    constexpr UndoBucket(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Zero and negative counts are none.
    static constexpr UndoBucket fromCount(int64_t count) {
        if (count <= 0) {
            return none;
        }
        if (count == 1) {
            return one;
        }
        if (count <= 5) {
            return few;
        }
        return many;
    }
    static constexpr std::array<UndoBucket, 4> allCases() { return {none, one, few, many}; }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"0", "1", "2-5", "6+"};
        return raw[m_value];
    }
    static constexpr std::optional<UndoBucket> fromRawValue(std::string_view raw) {
        return caseWithRawValue<UndoBucket>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::UndoBucket> {
    std::size_t operator()(orrinel::UndoBucket value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::UndoBucket::Value>(value));
    }
};
