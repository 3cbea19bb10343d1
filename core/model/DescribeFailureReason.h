#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// Why the image describer gave no caption for a photo, as usage signals report it.
class DescribeFailureReason {
public:
    enum Value : uint8_t {
        loadFailed, // the caption model could not be loaded
        timedOut,   // no caption within the time limit, or generating it failed
        unusable,   // the caption rules found nothing usable in the answer
    };
    constexpr DescribeFailureReason(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<DescribeFailureReason, 3> allCases() {
        return {loadFailed, timedOut, unusable};
    }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"loadFailed", "timedOut", "unusable"};
        return raw[m_value];
    }
    static constexpr std::optional<DescribeFailureReason> fromRawValue(std::string_view raw) {
        return caseWithRawValue<DescribeFailureReason>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::DescribeFailureReason> {
    std::size_t operator()(orrinel::DescribeFailureReason value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::DescribeFailureReason::Value>(value));
    }
};
