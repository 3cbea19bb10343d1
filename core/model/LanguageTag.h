#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orrinel {

// The interface language as usage signals report it.
class LanguageTag {
public:
    enum Value : uint8_t { en, de, fr, other };
    constexpr LanguageTag(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The lower-cased code must be a raw value as a whole: a region-qualified code such as "en-US" is other.
    static LanguageTag fromCode(std::string_view code);
    static constexpr std::array<LanguageTag, 4> allCases() { return {en, de, fr, other}; }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"en", "de", "fr", "other"};
        return raw[m_value];
    }
    static constexpr std::optional<LanguageTag> fromRawValue(std::string_view raw) {
        return caseWithRawValue<LanguageTag>(raw);
    }

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::LanguageTag> {
    std::size_t operator()(orrinel::LanguageTag value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::LanguageTag::Value>(value));
    }
};
