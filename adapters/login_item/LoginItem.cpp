#include "adapters/login_item/LoginItem.h"

#include "adapters/login_item/LoginItemReconciler.h"
#include "core/foundation/Log.h"

namespace orrinel {

LoginItem::LoginItem(std::shared_ptr<LoginItemService> service, std::string appName)
    : m_service(std::move(service)), m_appName(std::move(appName)) {}

LoginItemStatus LoginItem::status() const {
    return m_service->status();
}

LoginItemStatus LoginItem::apply(bool wanted) {
    const LoginItemStatus status = m_service->status();
    const LoginItemAction action = LoginItemReconciler::action(wanted, status);
    if (action == LoginItemAction::nothing) {
        return status;
    }
    const auto result =
        action == LoginItemAction::registerItem ? m_service->registerItem() : m_service->unregisterItem();
    if (!result) {
        logFailure(action.rawValue(), result.error());
    }
    return m_service->status();
}

void LoginItem::logFailure(std::string_view verb, const LoginItemError& error) const {
    // The composed line is an argument, never the format: a "%" or "{}" in the name or reason prints as it
    // is.
    log::error("loginitem", "{}",
               m_appName + ": login item " + std::string(verb) + " failed — " + error.description);
}

} // namespace orrinel
