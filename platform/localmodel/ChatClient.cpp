#include "platform/localmodel/ChatClient.h"

#include "core/foundation/Text.h"
#include "platform/http/HttpClient.h"

#include <fmt/format.h>

namespace orrinel {

json::OrderedValue ResponseSchema::toJson() const {
    json::OrderedValue propertiesJson = json::OrderedValue::object();
    json::OrderedValue required = json::OrderedValue::array();
    for (const Property& property : properties) {
        json::OrderedValue entry;
        entry["type"] = "string";
        entry["description"] = property.description;
        propertiesJson[property.name] = std::move(entry);
        required.push_back(property.name);
    }
    json::OrderedValue schema;
    schema["type"] = "object";
    schema["properties"] = std::move(propertiesJson);
    schema["required"] = std::move(required);
    schema["additionalProperties"] = false;
    return schema;
}

std::string ChatClient::requestBody(const ChatRequest& request) {
    json::OrderedValue body;
    body["model"] = request.model;
    json::OrderedValue messages = json::OrderedValue::array();
    for (const ChatMessage& message : request.messages) {
        json::OrderedValue entry;
        entry["role"] = message.role;
        if (message.imageUrls.empty()) {
            entry["content"] = message.text;
        } else {
            json::OrderedValue parts = json::OrderedValue::array();
            parts.push_back({{"type", "text"}, {"text", message.text}});
            for (const std::string& url : message.imageUrls) {
                parts.push_back({{"type", "image_url"}, {"image_url", {{"url", url}}}});
            }
            entry["content"] = std::move(parts);
        }
        messages.push_back(std::move(entry));
    }
    body["messages"] = std::move(messages);
    body["temperature"] = request.temperature;
    body["stream"] = false;
    if (request.schema) {
        json::OrderedValue format;
        format["type"] = "json_schema";
        format["json_schema"] = {
            {"name", request.schema->name}, {"strict", true}, {"schema", request.schema->toJson()}};
        body["response_format"] = std::move(format);
    }
    // Invalid UTF-8 in a prompt is replaced rather than failing the whole request.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Expected<std::string, GenerationError> ChatClient::complete(const ChatRequest& chat,
                                                            std::stop_token stop) const {
    using Case = GenerationError::Case;
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = m_baseUrl + "/v1/chat/completions";
    request.headers = {"Content-Type: application/json"};
    request.body = requestBody(chat);
    request.loopbackOnly = true;
    request.connectTimeout = std::chrono::seconds(5);
    // A model may think for long before its first byte; the caller's time limit ends the wait.
    request.idleTimeout = std::chrono::milliseconds(0);
    request.timeLimit = chat.timeLimit;
    request.maxResponseBytes = chat.maxAnswerBytes;

    const auto answer = performHttp(request, stop);
    if (!answer) {
        const HttpFailure& failure = answer.error();
        switch (failure.kind) {
        case HttpFailure::Kind::cancelled:
            return unexpected(GenerationError{Case::cancelled, failure.description});
        case HttpFailure::Kind::couldNotConnect:
        case HttpFailure::Kind::refusedAddress:
            return unexpected(GenerationError{Case::serverUnreachable, failure.description});
        case HttpFailure::Kind::tooLarge:
            return unexpected(GenerationError{Case::decodingFailure, failure.description});
        case HttpFailure::Kind::timedOut:
        case HttpFailure::Kind::aborted:
        case HttpFailure::Kind::failed:
            return unexpected(GenerationError{Case::other, failure.description});
        }
    }
    if (answer->status < 200 || answer->status > 299) {
        return unexpected(classifyServerError(answer->status, answer->body));
    }

    const auto parsed = json::parse(answer->body);
    const json::Value* choices = parsed && parsed->is_object() ? json::field(*parsed, "choices") : nullptr;
    if (!choices || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
        return unexpected(
            GenerationError{Case::decodingFailure, "the model server's answer holds no choice"});
    }
    const json::Value& choice = (*choices)[0];
    const json::Value* message = json::field(choice, "message");
    if (!message || !message->is_object()) {
        return unexpected(
            GenerationError{Case::decodingFailure, "the model server's answer holds no message"});
    }
    if (const auto refusal = json::string(*message, "refusal"); refusal && !text::isBlank(*refusal)) {
        return unexpected(GenerationError{Case::refusal, *refusal});
    }
    if (json::string(choice, "finish_reason") == "content_filter") {
        return unexpected(
            GenerationError{Case::guardrailViolation, "the answer was withheld by a content filter"});
    }
    const auto content = json::string(*message, "content");
    if (!content) {
        return unexpected(GenerationError{Case::decodingFailure, "the model's answer has no text"});
    }
    return *content;
}

Expected<std::map<std::string, std::string>, GenerationError>
readStructuredAnswer(std::string_view answer, const ResponseSchema& schema) {
    using Case = GenerationError::Case;
    const auto parsed = json::parse(text::trimmedView(answer));
    if (!parsed || !parsed->is_object()) {
        return unexpected(GenerationError{Case::decodingFailure, "the model's answer is not a JSON object"});
    }
    std::map<std::string, std::string> values;
    for (const ResponseSchema::Property& property : schema.properties) {
        const auto value = json::string(*parsed, property.name);
        if (!value) {
            return unexpected(GenerationError{
                Case::decodingFailure,
                fmt::format("the model's answer lacks the text property \"{}\"", property.name)});
        }
        values[property.name] = *value;
    }
    return values;
}

} // namespace orrinel
