#pragma once

#include "core/foundation/Json.h"
#include "core/model/HistoryLimit.h"
#include "core/naming/ConfidenceFloor.h"
#include "core/naming/DateStyle.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// The user's whole configuration as one plain value.
struct Settings {
    static constexpr std::string_view defaultTemplate = "{sender} {title}";
    static constexpr std::string_view defaultReceiptTemplate = "{sender} {title} {date} {subject} {amount}";
    static constexpr std::string_view defaultPhotoTemplate = "{original} {title}";

    std::string templateText{defaultTemplate};
    std::string receiptTemplate{defaultReceiptTemplate};
    std::string photoTemplate{defaultPhotoTemplate};
    std::string instruction;
    DateStyle dateStyle = DateStyle::isoDayLast;
    ConfidenceFloor confidenceFloor = ConfidenceFloor::balanced;
    HistoryLimit historyLimit = HistoryLimit::hundred;
    bool showsMenuBarIcon = true;
    bool isPaused = false;
    bool launchAtLogin = false;
    bool automaticUpdates = true;
    bool telemetryEnabled = true;
    bool renamesOnBatteryToo = true;
    bool describesPhotos = false;
    std::string language = "en";
    bool hasSeenFirstRunNotice = false;

    // The defaults, in the given language when it is exactly "en", "de" or "fr", else in English.
    static Settings withLanguage(std::string_view language);

    // Tolerant reading: fails only when the value is not a JSON object; a bad field keeps its default.
    static std::optional<Settings> fromJson(const json::Value& value);
    static std::optional<Settings> fromJsonText(std::string_view text);
    // All sixteen keys, in field order.
    json::OrderedValue toJson() const;

    // Texts compare under canonical equivalence.
    friend bool operator==(const Settings& a, const Settings& b);
};

} // namespace orrinel
