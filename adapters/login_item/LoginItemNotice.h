#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orrinel {

// The notice shown when the system does not follow the launch-at-login setting.
class LoginItemNotice {
public:
    enum Value : uint8_t {
        willNotLaunch,  // the setting is on, but the application will not launch at login
        launchesAnyway, // the setting is off, but the application still launches at login
    };
    constexpr LoginItemNotice(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static std::optional<LoginItemNotice> fromRawValue(std::string_view raw) {
        if (raw == "willNotLaunch") {
            return willNotLaunch;
        }
        if (raw == "launchesAnyway") {
            return launchesAnyway;
        }
        return std::nullopt;
    }
    std::string_view rawValue() const {
        return m_value == willNotLaunch ? "willNotLaunch" : "launchesAnyway";
    }

private:
    Value m_value;
};

} // namespace orrinel
