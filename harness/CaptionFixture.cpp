#include "harness/CaptionFixture.h"

#include "harness/FixtureReading.h"

namespace orrinel {
using namespace fixture_reading;

namespace {

template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

Expected<CaptionFixture::Response, DecodingError> readResponse(const json::Value& value,
                                                               const std::vector<std::string>& path) {
    using Response = CaptionFixture::Response;
    if (!value.is_object()) {
        return unexpected(DecodingError::typeMismatch(path, "an object"));
    }
    auto type = requiredString(value, "type", path);
    if (!type) {
        return unexpected(type.error());
    }
    if (*type == "caption") {
        return requiredString(value, "caption", path).transform([](std::string caption) {
            return Response::caption(std::move(caption));
        });
    }
    if (*type == "unusable") {
        return Response::unusable(json::string(value, "detail").value_or(""));
    }
    if (*type == "timedOut") {
        return Response::timedOut();
    }
    return unexpected(
        DecodingError::dataCorrupted(pathTo(path, "type"), "unknown caption response type '" + *type + "'"));
}

} // namespace

json::OrderedValue CaptionFixture::Response::toJson() const {
    json::OrderedValue object = json::OrderedValue::object();
    std::visit(Overloaded{
                   [&](const Caption& caption) {
                       object["type"] = "caption";
                       object["caption"] = caption.text;
                   },
                   [&](const Unusable& unusable) {
                       object["type"] = "unusable";
                       object["detail"] = unusable.detail;
                   },
                   [&](const TimedOut&) { object["type"] = "timedOut"; },
               },
               value);
    return object;
}

Expected<CaptionFixture::Response, DecodingError>
CaptionFixture::Response::fromJson(const json::Value& value) {
    return readResponse(value, {});
}

json::OrderedValue CaptionFixture::toJson() const {
    json::OrderedValue object = json::OrderedValue::object();
    object["case"] = caseName;
    object["digest"] = digest;
    object["response"] = response.toJson();
    if (handWritten) {
        object["handWritten"] = *handWritten;
    }
    return object;
}

Expected<CaptionFixture, DecodingError> CaptionFixture::fromJson(const json::Value& value) {
    if (!value.is_object()) {
        return unexpected(DecodingError::typeMismatch({}, "an object"));
    }
    auto caseName = requiredString(value, "case", {});
    if (!caseName) {
        return unexpected(caseName.error());
    }
    auto digest = requiredString(value, "digest", {});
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
    return CaptionFixture{std::move(*caseName), std::move(*digest), std::move(*response),
                          std::move(*handWritten)};
}

Expected<CaptionFixture, DecodingError> CaptionFixture::fromJsonText(std::string_view text) {
    const auto value = json::parse(text);
    if (!value) {
        return unexpected(DecodingError::dataCorrupted({}, "the text is not JSON"));
    }
    return fromJson(*value);
}

} // namespace orrinel
