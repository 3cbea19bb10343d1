#pragma once

#include <optional>
#include <string_view>

namespace orrinel {

// The case of an enumeration class (one with `allCases()` and `rawValue()`) whose raw value is `raw`, or
// none.
template <class Enumeration> constexpr std::optional<Enumeration> caseWithRawValue(std::string_view raw) {
    for (const Enumeration value : Enumeration::allCases()) {
        if (value.rawValue() == raw) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace orrinel
