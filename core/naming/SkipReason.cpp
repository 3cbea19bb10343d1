#include "core/naming/SkipReason.h"

#include "core/foundation/RawValue.h"

namespace orrinel {
namespace {

constexpr std::string_view rawValues[] = {
    "lowConfidence",    "noProposal",   "invalidProposal", "collisionUnresolvable", "extractionFailed",
    "modelUnavailable", "modelRefused", "modelTimeout",    "fileVanished",          "permissionLost",
    "unsupportedType",  "alreadyNamed", "stillWriting",    "undoneByUser",
};

} // namespace

std::optional<SkipReason> SkipReason::fromRawValue(std::string_view raw) {
    return caseWithRawValue<SkipReason>(raw);
}

const std::array<SkipReason, 14>& SkipReason::allCases() {
    static const std::array<SkipReason, 14> cases = {
        lowConfidence,    noProposal,   invalidProposal, collisionUnresolvable, extractionFailed,
        modelUnavailable, modelRefused, modelTimeout,    fileVanished,          permissionLost,
        unsupportedType,  alreadyNamed, stillWriting,    undoneByUser,
    };
    return cases;
}

std::string_view SkipReason::rawValue() const {
    return rawValues[m_value];
}

} // namespace orrinel
