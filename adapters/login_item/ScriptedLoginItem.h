#pragma once

#include "adapters/login_item/LoginItemService.h"

#include <optional>
#include <string_view>

namespace orrinel {

// The login-item double of the UI-test mode: a status that register and unregister change, or a refusal.
class ScriptedLoginItem : public LoginItemService {
public:
    // The status whose raw text equals statusText exactly; none or anything else starts as notRegistered.
    ScriptedLoginItem(std::optional<std::string_view> statusText, bool refuses);

    static LoginItemError refused();

    LoginItemStatus status() const override { return m_current; }
    Expected<void, LoginItemError> registerItem() override { return setStatus(LoginItemStatus::enabled); }
    Expected<void, LoginItemError> unregisterItem() override {
        return setStatus(LoginItemStatus::notRegistered);
    }

    bool refuses() const { return m_refuses; }

private:
    Expected<void, LoginItemError> setStatus(LoginItemStatus status);

    LoginItemStatus m_current;
    const bool m_refuses;
};

} // namespace orrinel
