#include "core/model/Settings.h"

#include "core/foundation/Text.h"

namespace orrinel {
namespace {

// Earlier releases shipped other default templates; a stored template still equal to one of them follows the
// new default, anything the user wrote stays as written.
std::string migrated(std::string stored, std::string_view earlierDefault, std::string_view currentDefault) {
    if (text::trimmed(stored) == earlierDefault) {
        return std::string(currentDefault);
    }
    return stored;
}

} // namespace

Settings Settings::withLanguage(std::string_view language) {
    Settings settings;
    if (language == "en" || language == "de" || language == "fr") {
        settings.language = std::string(language);
    }
    return settings;
}

std::optional<Settings> Settings::fromJson(const json::Value& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    Settings s;
    auto readText = [&](std::string_view key, std::string& field) {
        if (auto v = json::string(value, key)) {
            field = std::move(*v);
        }
    };
    auto readFlag = [&](std::string_view key, bool& field) {
        if (auto v = json::boolean(value, key)) {
            field = *v;
        }
    };
    readText("template", s.templateText);
    readText("receiptTemplate", s.receiptTemplate);
    readText("photoTemplate", s.photoTemplate);
    readText("instruction", s.instruction);
    if (auto v = json::enumeration<DateStyle>(value, "dateStyle", DateStyle::fromRawValue)) {
        s.dateStyle = *v;
    }
    if (auto v =
            json::enumeration<ConfidenceFloor>(value, "confidenceFloor", ConfidenceFloor::fromRawValue)) {
        s.confidenceFloor = *v;
    }
    if (auto raw = json::integer(value, "historyLimit")) {
        if (auto limit = HistoryLimit::fromRawValue(*raw)) {
            s.historyLimit = *limit;
        }
    }
    readFlag("showsMenuBarIcon", s.showsMenuBarIcon);
    readFlag("isPaused", s.isPaused);
    readFlag("launchAtLogin", s.launchAtLogin);
    readFlag("automaticUpdates", s.automaticUpdates);
    readFlag("telemetryEnabled", s.telemetryEnabled);
    readFlag("renamesOnBatteryToo", s.renamesOnBatteryToo);
    readFlag("describesPhotos", s.describesPhotos);
    readText("language", s.language);
    readFlag("hasSeenFirstRunNotice", s.hasSeenFirstRunNotice);

    s.photoTemplate = migrated(std::move(s.photoTemplate), "{title}", defaultPhotoTemplate);
    s.templateText = migrated(std::move(s.templateText), "{date} {sender} {title}", defaultTemplate);
    s.receiptTemplate =
        migrated(std::move(s.receiptTemplate), "{sender} {date} {subject} {amount}", defaultReceiptTemplate);
    return s;
}

std::optional<Settings> Settings::fromJsonText(std::string_view text) {
    auto value = json::parse(text);
    if (!value) {
        return std::nullopt;
    }
    return fromJson(*value);
}

json::OrderedValue Settings::toJson() const {
    json::OrderedValue out = json::OrderedValue::object();
    out["template"] = templateText;
    out["receiptTemplate"] = receiptTemplate;
    out["photoTemplate"] = photoTemplate;
    out["instruction"] = instruction;
    out["dateStyle"] = dateStyle.rawValue();
    out["confidenceFloor"] = confidenceFloor.rawValue();
    out["historyLimit"] = historyLimit.rawValue();
    out["showsMenuBarIcon"] = showsMenuBarIcon;
    out["isPaused"] = isPaused;
    out["launchAtLogin"] = launchAtLogin;
    out["automaticUpdates"] = automaticUpdates;
    out["telemetryEnabled"] = telemetryEnabled;
    out["renamesOnBatteryToo"] = renamesOnBatteryToo;
    out["describesPhotos"] = describesPhotos;
    out["language"] = language;
    out["hasSeenFirstRunNotice"] = hasSeenFirstRunNotice;
    return out;
}

bool operator==(const Settings& a, const Settings& b) {
    auto sameText = [](const std::string& x, const std::string& y) {
        return x == y || text::nfc(x) == text::nfc(y);
    };
    return sameText(a.templateText, b.templateText) && sameText(a.receiptTemplate, b.receiptTemplate) &&
           sameText(a.photoTemplate, b.photoTemplate) && sameText(a.instruction, b.instruction) &&
           a.dateStyle == b.dateStyle && a.confidenceFloor == b.confidenceFloor &&
           a.historyLimit == b.historyLimit && a.showsMenuBarIcon == b.showsMenuBarIcon &&
           a.isPaused == b.isPaused && a.launchAtLogin == b.launchAtLogin &&
           a.automaticUpdates == b.automaticUpdates && a.telemetryEnabled == b.telemetryEnabled &&
           a.renamesOnBatteryToo == b.renamesOnBatteryToo && a.describesPhotos == b.describesPhotos &&
           sameText(a.language, b.language) && a.hasSeenFirstRunNotice == b.hasSeenFirstRunNotice;
}

} // namespace orrinel
