#include "core/naming/ValidatedName.h"

#include "core/foundation/RawValue.h"

namespace orrinel {
namespace {

constexpr std::array<std::string_view, 6> rawValues{
    "illegalCharacters", "hidden", "trailingPunctuation", "whitespace", "truncated", "normalised",
};

} // namespace

std::optional<ValidatedName::Repair> ValidatedName::Repair::fromRawValue(std::string_view raw) {
    return caseWithRawValue<ValidatedName::Repair>(raw);
}

std::string_view ValidatedName::Repair::rawValue() const {
    return rawValues[static_cast<std::size_t>(m_value)];
}

const std::array<ValidatedName::Repair, 6>& ValidatedName::Repair::allCases() {
    static constexpr std::array<Repair, 6> cases{illegalCharacters, hidden,    trailingPunctuation,
                                                 whitespace,        truncated, normalised};
    return cases;
}

} // namespace orrinel
