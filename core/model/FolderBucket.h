#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// How many folders are watched, as usage signals report it.
class FolderBucket {
public:
    enum Value : uint8_t { none, one, two, few, many, lots };
    constexpr FolderBucket(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Zero and negative counts are none; "10+" begins at 11, so 10 itself is many.
    static constexpr FolderBucket fromCount(int64_t count) {
        if (count <= 0) {
            return none;
        }
        if (count == 1) {
            return one;
        }
        if (count == 2) {
            return two;
        }
        if (count <= 5) {
            return few;
        }
        if (count <= 10) {
            return many;
        }
        return lots;
    }
    static constexpr std::array<FolderBucket, 6> allCases() { return {none, one, two, few, many, lots}; }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"0", "1", "2", "3-5", "6-10", "10+"};
        return raw[m_value];
    }
    static constexpr std::optional<FolderBucket> fromRawValue(std::string_view raw) {
        return caseWithRawValue<FolderBucket>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::FolderBucket> {
    std::size_t operator()(orrinel::FolderBucket value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::FolderBucket::Value>(value));
    }
};
