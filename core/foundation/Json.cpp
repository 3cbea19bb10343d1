#include "core/foundation/Json.h"

#include "core/foundation/Base64.h"

#include <cmath>

namespace orrinel::json {

std::optional<Value> parse(std::string_view text) {
    Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

namespace {

template <class V> std::optional<std::string> dumpAny(const V& value) {
    try {
        return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> dump(const OrderedValue& value) {
    return dumpAny(value);
}

std::optional<std::string> dump(const Value& value) {
    return dumpAny(value);
}

const Value* field(const Value& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::optional<std::string> string(const Value& object, std::string_view key) {
    const Value* v = field(object, key);
    if (!v || !v->is_string()) {
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<bool> boolean(const Value& object, std::string_view key) {
    const Value* v = field(object, key);
    if (!v || !v->is_boolean()) {
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<double> number(const Value& object, std::string_view key) {
    const Value* v = field(object, key);
    if (!v || !v->is_number()) {
        return std::nullopt;
    }
    return v->get<double>();
}

std::optional<int64_t> integer(const Value& object, std::string_view key) {
    const Value* v = field(object, key);
    if (!v || !v->is_number()) {
        return std::nullopt;
    }
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return v->get<int64_t>();
    }
    const double d = v->get<double>();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.2e18) {
        return std::nullopt;
    }
    return static_cast<int64_t>(d);
}

std::optional<Uuid> uuid(const Value& object, std::string_view key) {
    auto text = string(object, key);
    if (!text) {
        return std::nullopt;
    }
    return Uuid::parse(*text);
}

std::optional<Date> date(const Value& object, std::string_view key) {
    auto seconds = number(object, key);
    if (!seconds || !std::isfinite(*seconds)) {
        return std::nullopt;
    }
    return Date{*seconds};
}

std::optional<std::vector<uint8_t>> data(const Value& object, std::string_view key) {
    auto text = string(object, key);
    if (!text) {
        return std::nullopt;
    }
    return base64::decode(*text);
}

std::optional<std::vector<std::string>> strings(const Value& object, std::string_view key) {
    const Value* v = field(object, key);
    if (!v || !v->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& item : *v) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::string dataToJson(const std::vector<uint8_t>& bytes) {
    return base64::encode(bytes);
}

} // namespace orrinel::json
