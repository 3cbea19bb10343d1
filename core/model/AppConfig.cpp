#include "core/model/AppConfig.h"

#include "core/foundation/RawValue.h"
#include "core/foundation/Text.h"

namespace orrinel {

std::optional<AppConfig::Key> AppConfig::Key::fromRawValue(std::string_view raw) {
    return caseWithRawValue<AppConfig::Key>(raw);
}

std::string_view AppConfig::Key::rawValue() const {
    switch (m_value) {
    case telemetryAppID:
        return "TelemetryDeckAppID";
    }
    return {};
}

const std::array<AppConfig::Key, 1>& AppConfig::Key::allCases() {
    static constexpr std::array<Key, 1> cases{telemetryAppID};
    return cases;
}

AppConfig AppConfig::load(const BundleInformation& bundle) {
    std::map<std::string, std::string, std::less<>> values;
    for (Key key : Key::allCases()) {
        const json::Value* value = bundle.value(key.rawValue());
        if (value && value->is_string()) {
            values.emplace(std::string(key.rawValue()), value->get<std::string>());
        }
    }
    return fromValues(values);
}

AppConfig AppConfig::fromValues(const std::map<std::string, std::string, std::less<>>& values) {
    AppConfig config;
    const auto found = values.find(Key(Key::telemetryAppID).rawValue());
    if (found != values.end()) {
        std::string identifier = text::trimmed(found->second);
        if (!identifier.empty()) {
            config.telemetryAppID = std::move(identifier);
        }
    }
    return config;
}

} // namespace orrinel
