#include "core/naming/MetadataKey.h"

#include "core/foundation/RawValue.h"

namespace orrinel {
namespace {

constexpr std::string_view rawValues[] = {"title",    "author", "subject",     "creator",    "producer",
                                          "keywords", "artist", "albumOrShow", "cameraModel"};

} // namespace

std::optional<MetadataKey> MetadataKey::fromRawValue(std::string_view raw) {
    return caseWithRawValue<MetadataKey>(raw);
}

const std::array<MetadataKey, 9>& MetadataKey::allCases() {
    static const std::array<MetadataKey, 9> cases = {title,    author, subject,     creator,    producer,
                                                     keywords, artist, albumOrShow, cameraModel};
    return cases;
}

std::string_view MetadataKey::rawValue() const {
    return rawValues[m_value];
}

json::OrderedValue metadataToJson(const MetadataMap& metadata) {
    json::OrderedValue object = json::OrderedValue::object();
    for (const auto& [key, value] : metadata) {
        object[std::string(key.rawValue())] = value;
    }
    return object;
}

std::optional<MetadataMap> metadataFromJson(const json::Value& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    MetadataMap metadata;
    for (const auto& [name, text] : value.items()) {
        const auto key = MetadataKey::fromRawValue(name);
        if (!key || !text.is_string()) {
            return std::nullopt;
        }
        metadata.emplace(*key, text.get<std::string>());
    }
    return metadata;
}

} // namespace orrinel
