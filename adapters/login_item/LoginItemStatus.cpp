#include "adapters/login_item/LoginItemStatus.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

std::optional<LoginItemStatus> LoginItemStatus::fromRawValue(std::string_view raw) {
    return caseWithRawValue<LoginItemStatus>(raw);
}

LoginItemStatus LoginItemStatus::fromStatusCode(int code) {
    if (code < 0 || code >= static_cast<int>(allCases().size())) {
        return notRegistered;
    }
    return allCases()[static_cast<std::size_t>(code)];
}

std::string_view LoginItemStatus::rawValue() const {
    switch (m_value) {
    case notRegistered:
        return "notRegistered";
    case enabled:
        return "enabled";
    case requiresApproval:
        return "requiresApproval";
    case notFound:
        return "notFound";
    }
    return "notRegistered";
}

const std::array<LoginItemStatus, 4>& LoginItemStatus::allCases() {
    static const std::array<LoginItemStatus, 4> cases{notRegistered, enabled, requiresApproval, notFound};
    return cases;
}

} // namespace orrinel
