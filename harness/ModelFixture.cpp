#include "harness/ModelFixture.h"

#include "harness/FixtureReading.h"

namespace orrinel {
using namespace fixture_reading;

namespace {

template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

Expected<ModelFixture::Response, DecodingError> readResponse(const json::Value& value,
                                                             const std::vector<std::string>& path) {
    using Response = ModelFixture::Response;
    if (!value.is_object()) {
        return unexpected(DecodingError::typeMismatch(path, "an object"));
    }
    auto type = requiredString(value, "type", path);
    if (!type) {
        return unexpected(type.error());
    }
    if (*type == "fields") {
        return requiredObject(value, "fields", path).transform([](const json::Value* fields) {
            return Response::fields(ProposedFieldValues::fromJson(*fields).value_or(ProposedFieldValues{}));
        });
    }
    if (*type == "malformed") {
        return Response::malformed(json::string(value, "detail").value_or(""));
    }
    if (*type == "unavailable") {
        const auto reason =
            json::enumeration<ModelAvailability>(value, "reason", ModelAvailability::fromRawValue);
        return Response::unavailable(reason.value_or(ModelAvailability::notEligible));
    }
    if (*type == "refused") {
        return Response::refused();
    }
    if (*type == "timedOut") {
        return Response::timedOut();
    }
    return unexpected(
        DecodingError::dataCorrupted(pathTo(path, "type"), "unknown response type '" + *type + "'"));
}

} // namespace

json::OrderedValue ModelFixture::Response::toJson() const {
    json::OrderedValue object = json::OrderedValue::object();
    std::visit(Overloaded{
                   [&](const Fields& fields) {
                       object["type"] = "fields";
                       object["fields"] = fields.values.toJson();
                   },
                   [&](const Malformed& malformed) {
                       object["type"] = "malformed";
                       object["detail"] = malformed.detail;
                   },
                   [&](const Unavailable& unavailable) {
                       object["type"] = "unavailable";
                       object["reason"] = std::string(unavailable.availability.rawValue());
                   },
                   [&](const Refused&) { object["type"] = "refused"; },
                   [&](const TimedOut&) { object["type"] = "timedOut"; },
               },
               value);
    return object;
}

Expected<ModelFixture::Response, DecodingError> ModelFixture::Response::fromJson(const json::Value& value) {
    return readResponse(value, {});
}

json::OrderedValue ModelFixture::toJson() const {
    json::OrderedValue object = json::OrderedValue::object();
    object["case"] = caseName;
    object["kind"] = std::string(kind.rawValue());
    object["extractedDigest"] = extractedDigest;
    object["response"] = response.toJson();
    if (handWritten) {
        object["handWritten"] = *handWritten;
    }
    return object;
}

Expected<ModelFixture, DecodingError> ModelFixture::fromJson(const json::Value& value) {
    if (!value.is_object()) {
        return unexpected(DecodingError::typeMismatch({}, "an object"));
    }
    auto caseName = requiredString(value, "case", {});
    if (!caseName) {
        return unexpected(caseName.error());
    }
    auto kindText = requiredString(value, "kind", {});
    if (!kindText) {
        return unexpected(kindText.error());
    }
    const auto kind = FileKind::fromRawValue(*kindText);
    if (!kind) {
        return unexpected(DecodingError::dataCorrupted({"kind"}, "unknown file kind '" + *kindText + "'"));
    }
    auto digest = requiredString(value, "extractedDigest", {});
    if (!digest) {
        return unexpected(digest.error());
    }
    auto response = requiredObject(value, "response", {}).andThen([](const json::Value* object) {
        return readResponse(*object, {"response"});
    });
    if (!response) {
        return unexpected(response.error());
    }
    auto handWritten = optionalString(value, "handWritten", {});
    if (!handWritten) {
        return unexpected(handWritten.error());
    }
    return ModelFixture{std::move(*caseName), *kind, std::move(*digest), std::move(*response),
                        std::move(*handWritten)};
}

Expected<ModelFixture, DecodingError> ModelFixture::fromJsonText(std::string_view text) {
    const auto value = json::parse(text);
    if (!value) {
        return unexpected(DecodingError::dataCorrupted({}, "the text is not JSON"));
    }
    return fromJson(*value);
}

} // namespace orrinel
