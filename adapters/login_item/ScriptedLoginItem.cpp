#include "adapters/login_item/ScriptedLoginItem.h"

namespace orrinel {

ScriptedLoginItem::ScriptedLoginItem(std::optional<std::string_view> statusText, bool refuses)
    : m_current(
          LoginItemStatus::fromRawValue(statusText.value_or("")).value_or(LoginItemStatus::notRegistered)),
      m_refuses(refuses) {}

LoginItemError ScriptedLoginItem::refused() {
    return {"scripted refusal (…_LOGINITEM_REFUSES)"};
}

Expected<void, LoginItemError> ScriptedLoginItem::setStatus(LoginItemStatus status) {
    if (m_refuses) {
        return unexpected(refused());
    }
    m_current = status;
    return {};
}

} // namespace orrinel
