#include "core/naming/NamingBasis.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

std::optional<NamingBasis> NamingBasis::fromRawValue(std::string_view raw) {
    return caseWithRawValue<NamingBasis>(raw);
}

const std::array<NamingBasis, 5>& NamingBasis::allCases() {
    static const std::array<NamingBasis, 5> cases = {model, metadata, filename, scene, vlm};
    return cases;
}

std::string_view NamingBasis::rawValue() const {
    constexpr std::string_view raw[] = {"model", "metadata", "filename", "scene", "vlm"};
    return raw[m_value];
}

} // namespace orrinel
