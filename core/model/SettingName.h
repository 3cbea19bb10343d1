#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace orrinel {

struct Settings;

// A setting whose change usage signals report. Pausing and the first-run flag have none: their changes are
// never reported.
class SettingName {
public:
    enum Value : uint8_t {
        templateText,
        receiptTemplate,
        photoTemplate,
        instruction,
        dateStyle,
        confidenceFloor,
        historyLimit,
        menuBarIcon,
        launchAtLogin,
        updates,
        telemetry,
        language,
        renamesOnBatteryToo,
        describesPhotos,
    };
    constexpr SettingName(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<SettingName, 14> allCases() {
        return {templateText,    receiptTemplate, photoTemplate,       instruction,    dateStyle,
                confidenceFloor, historyLimit,    menuBarIcon,         launchAtLogin,  updates,
                telemetry,       language,        renamesOnBatteryToo, describesPhotos};
    }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {
            "template",        "receiptTemplate", "photoTemplate",       "instruction",    "dateStyle",
            "confidenceFloor", "historyLimit",    "menuBarIcon",         "launchAtLogin",  "updates",
            "telemetry",       "language",        "renamesOnBatteryToo", "describesPhotos"};
        return raw[m_value];
    }
    static constexpr std::optional<SettingName> fromRawValue(std::string_view raw) {
        return caseWithRawValue<SettingName>(raw);
    }

    // The settings that differ between the two, in case order and each once; texts compare under canonical
    // equivalence. The order of the arguments does not matter.
    static std::vector<SettingName> changes(const Settings& old, const Settings& updated);

private:
    Value m_value;
};

} // namespace orrinel

template <> struct std::hash<orrinel::SettingName> {
    std::size_t operator()(orrinel::SettingName value) const noexcept {
        return std::hash<int>{}(static_cast<orrinel::SettingName::Value>(value));
    }
};
