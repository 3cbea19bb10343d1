#pragma once

#include "core/naming/ConfidenceFloor.h"
#include "core/naming/RenameDecision.h"
#include "core/naming/ValidatedName.h"

#include <string>
#include <vector>

namespace orrinel {

// Turns a proposal's confidence into the score of the finished name and holds it against the user's floor.
struct ConfidencePolicy {
    ConfidenceFloor floor = ConfidenceFloor::balanced;

    struct Acceptance {
        RenameDecision decision;
        double score = 0;
        friend bool operator==(const Acceptance&, const Acceptance&) = default;
    };

    // What one repair costs.
    static double penalty(ValidatedName::Repair repair);
    // The clamped confidence, less the repairs' penalties and up to 0.2 for placeholders left empty (filled
    // of total placeholder occurrences got a value), clamped to 0...1 again.
    static double score(double confidence, const std::vector<ValidatedName::Repair>& repairs, int filled,
                        int total);
    // Renames to the name when the score reaches the floor, else leaves the file alone for low confidence;
    // the score comes back either way.
    Acceptance accept(const std::string& name, double confidence,
                      const std::vector<ValidatedName::Repair>& repairs, int filled, int total) const;
};

} // namespace orrinel
