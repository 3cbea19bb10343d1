#pragma once

#include "core/foundation/Date.h"
#include "core/foundation/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// JSON over nlohmann: parsing that never throws, tolerant field readers, and writing in a documented key
// order.
namespace orrinel::json {

using Value = nlohmann::json;                // for reading
using OrderedValue = nlohmann::ordered_json; // for writing: keys stay in the order they were set

// None when the text is not one complete JSON value.
std::optional<Value> parse(std::string_view text);

// Compact text; none when a string inside is not valid UTF-8 (it could not be read back as written).
std::optional<std::string> dump(const OrderedValue& value);
std::optional<std::string> dump(const Value& value);

// Tolerant field readers: none when the object lacks the key, or the value is null or of another type.
const Value* field(const Value& object, std::string_view key);
std::optional<std::string> string(const Value& object, std::string_view key);
std::optional<bool> boolean(const Value& object, std::string_view key);
std::optional<double> number(const Value& object, std::string_view key);
// A JSON number with no fractional part that fits in 64 bits.
std::optional<int64_t> integer(const Value& object, std::string_view key);
std::optional<Uuid> uuid(const Value& object, std::string_view key);
// Dates are seconds since 2001-01-01 00:00:00 UTC.
std::optional<Date> date(const Value& object, std::string_view key);
// Binary data is Base64 text.
std::optional<std::vector<uint8_t>> data(const Value& object, std::string_view key);
std::optional<std::vector<std::string>> strings(const Value& object, std::string_view key);

// An enumeration stored by its exact raw value; fromRaw gives none for anything else.
template <class E, class FromRaw>
std::optional<E> enumeration(const Value& object, std::string_view key, FromRaw fromRaw) {
    auto raw = string(object, key);
    if (!raw) {
        return std::nullopt;
    }
    return fromRaw(*raw);
}

// Writing helpers for the persisted forms.
inline double toJson(Date date) {
    return date.secondsSinceReferenceDate;
}
inline std::string toJson(const Uuid& id) {
    return id.string();
}
std::string dataToJson(const std::vector<uint8_t>& bytes);

} // namespace orrinel::json
