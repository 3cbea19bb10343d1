#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orrinel {

// Whether the system launches the application at login; the case order is the order of the status codes 0
// to 3.
class LoginItemStatus {
public:
    enum Value : uint8_t { notRegistered, enabled, requiresApproval, notFound };
    constexpr LoginItemStatus(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static std::optional<LoginItemStatus> fromRawValue(std::string_view raw); // exact, case-sensitive
    // Codes outside 0 to 3 read as notRegistered.
    static LoginItemStatus fromStatusCode(int code);
    std::string_view rawValue() const;
    static const std::array<LoginItemStatus, 4>& allCases();

    // Active: the system has the registration, whether or not it launches the application.
    bool isActive() const { return m_value == enabled || m_value == requiresApproval; }

private:
    Value m_value;
};

} // namespace orrinel
