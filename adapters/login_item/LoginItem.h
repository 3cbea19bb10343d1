#pragma once

#include "adapters/login_item/LoginItemService.h"
#include "adapters/login_item/LoginItemStatus.h"

#include <memory>
#include <string>
#include <string_view>

namespace orrinel {

// Makes the application launch at login, or stop doing so, as the setting asks. Called on the main thread
// only.
class LoginItem {
public:
    LoginItem(std::shared_ptr<LoginItemService> service, std::string appName);

    LoginItemStatus status() const;
    // Never fails: a refused change is logged once and the status read afterwards tells what the system does.
    LoginItemStatus apply(bool wanted);

    const std::string& appName() const { return m_appName; }

private:
    void logFailure(std::string_view verb, const LoginItemError& error) const;

    std::shared_ptr<LoginItemService> m_service;
    std::string m_appName;
};

} // namespace orrinel
