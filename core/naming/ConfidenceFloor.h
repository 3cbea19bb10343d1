#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orrinel {

// The minimum confidence a proposal needs before a file is renamed.
class ConfidenceFloor {
public:
    enum Value : uint8_t { cautious, balanced, eager };

    constexpr ConfidenceFloor(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::optional<ConfidenceFloor> fromRawValue(std::string_view raw) {
        return caseWithRawValue<ConfidenceFloor>(raw);
    }
    static constexpr std::array<ConfidenceFloor, 3> allCases() { return {cautious, balanced, eager}; }

    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"cautious", "balanced", "eager"};
        return raw[m_value];
    }
    constexpr double threshold() const {
        constexpr double thresholds[] = {0.8, 0.6, 0.4};
        return thresholds[m_value];
    }

private:
    Value m_value;
};

} // namespace orrinel
