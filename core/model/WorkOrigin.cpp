#include "core/model/WorkOrigin.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

std::optional<WorkOrigin> WorkOrigin::fromRawValue(std::string_view raw) {
    return caseWithRawValue<WorkOrigin>(raw);
}

std::string_view WorkOrigin::rawValue() const {
    switch (m_value) {
    case arrival:
        return "arrival";
    case backlog:
        return "backlog";
    }
    return {};
}

const std::array<WorkOrigin, 2>& WorkOrigin::allCases() {
    static constexpr std::array<WorkOrigin, 2> cases{arrival, backlog};
    return cases;
}

} // namespace orrinel
