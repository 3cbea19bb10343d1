#include "core/naming/ConfidenceBucket.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

ConfidenceBucket ConfidenceBucket::fromConfidence(double confidence) {
    if (confidence < 0.5) {
        return low;
    }
    if (confidence < 0.8) {
        return medium;
    }
    return high;
}

std::optional<ConfidenceBucket> ConfidenceBucket::fromRawValue(std::string_view raw) {
    return caseWithRawValue<ConfidenceBucket>(raw);
}

const std::array<ConfidenceBucket, 3>& ConfidenceBucket::allCases() {
    static const std::array<ConfidenceBucket, 3> cases = {low, medium, high};
    return cases;
}

std::string_view ConfidenceBucket::rawValue() const {
    constexpr std::string_view raw[] = {"low", "medium", "high"};
    return raw[m_value];
}

} // namespace orrinel
