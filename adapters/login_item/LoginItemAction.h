#pragma once

#include <cstdint>
#include <string_view>

namespace orrinel {

// What reconciling the setting with the system's status asks of the login-item service.
class LoginItemAction {
public:
    enum Value : uint8_t { registerItem, unregisterItem, nothing };
    constexpr LoginItemAction(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    std::string_view rawValue() const {
        switch (m_value) {
        case registerItem:
            return "register";
        case unregisterItem:
            return "unregister";
        case nothing:
            return "nothing";
        }
        return "nothing";
    }

private:
    Value m_value;
};

} // namespace orrinel
