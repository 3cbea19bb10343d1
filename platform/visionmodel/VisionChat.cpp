#include "platform/visionmodel/VisionChat.h"

#include "core/foundation/Json.h"
#include "platform/http/HttpClient.h"

namespace orrinel {
namespace {

using Case = GenerationError::Case;

constexpr std::size_t largestErrorBody = 64 * 1024;

} // namespace

std::string visionChatBody(const ChatRequest& request, const SamplingParameters& parameters) {
    // The chat itself is built the one way all our chats are; the sampling and streaming fields go on top.
    auto body = json::parse(ChatClient::requestBody(request)).value_or(json::Value::object());
    body["stream"] = true;
    body["max_tokens"] = parameters.maxTokens;
    body["temperature"] = parameters.temperature;
    body["top_p"] = parameters.topP;
    body["top_k"] = parameters.topK;
    body["min_p"] = parameters.minP;
    body["repeat_penalty"] = parameters.repetitionPenalty;
    body["repeat_last_n"] = parameters.repetitionContextSize;
    if (parameters.presencePenalty) {
        body["presence_penalty"] = *parameters.presencePenalty;
    }
    if (parameters.frequencyPenalty) {
        body["frequency_penalty"] = *parameters.frequencyPenalty;
    }
    if (parameters.seed) {
        body["seed"] = *parameters.seed;
    }
    return body.dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

Expected<void, GenerationError> streamVisionChat(const std::string& baseUrl, const ChatRequest& request,
                                                 const SamplingParameters& parameters,
                                                 const std::function<void(std::string_view)>& onText,
                                                 std::stop_token stop) {
    HttpRequest http;
    http.method = HttpRequest::Method::post;
    http.url = baseUrl + "/v1/chat/completions";
    http.headers = {"Content-Type: application/json", "Accept: text/event-stream"};
    http.body = visionChatBody(request, parameters);
    http.loopbackOnly = true;
    http.connectTimeout = std::chrono::seconds(5);
    http.idleTimeout = std::chrono::milliseconds(0); // the caller's time limit ends a silent server

    long answerStatus = 0;
    std::string errorBody;
    std::string pending; // bytes of an event not yet complete
    std::optional<GenerationError> failure;
    bool ended = false;

    const auto handleLine = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.starts_with("data:")) {
            return; // comments, event names, blank separators
        }
        std::string_view data = line.substr(5);
        while (!data.empty() && data.front() == ' ') {
            data.remove_prefix(1);
        }
        if (data == "[DONE]") {
            ended = true;
            return;
        }
        const auto event = json::parse(data);
        if (!event || !event->is_object()) {
            return;
        }
        if (json::field(*event, "error")) { // a server that fails after it began to answer
            failure = classifyServerError(500, event->dump());
            return;
        }
        const json::Value* choices = json::field(*event, "choices");
        if (!choices || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) {
            return;
        }
        const json::Value* delta = json::field((*choices)[0], "delta");
        if (delta && delta->is_object()) {
            if (const auto content = json::string(*delta, "content"); content && !content->empty()) {
                onText(*content);
            }
        }
    };

    HttpStreamReceiver receiver;
    receiver.onStatus = [&](long status) {
        answerStatus = status;
        return true;
    };
    receiver.onBody = [&](std::string_view bytes) {
        if (answerStatus < 200 || answerStatus > 299) {
            if (errorBody.size() < largestErrorBody) {
                errorBody.append(bytes.substr(0, largestErrorBody - errorBody.size()));
            }
            return true;
        }
        pending.append(bytes);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            handleLine(std::string_view(pending).substr(start, end - start));
            if (failure || ended) {
                return false;
            }
        }
        pending.erase(0, start);
        return true;
    };

    const auto result = streamHttp(http, receiver, stop);
    if (failure) {
        return unexpected(*failure);
    }
    if (ended) {
        return {};
    }
    if (!result) {
        const HttpFailure& error = result.error();
        switch (error.kind) {
        case HttpFailure::Kind::cancelled:
            return unexpected(GenerationError{Case::cancelled, error.description});
        case HttpFailure::Kind::couldNotConnect:
        case HttpFailure::Kind::refusedAddress:
            return unexpected(GenerationError{Case::serverUnreachable, error.description});
        default:
            return unexpected(GenerationError{Case::other, error.description});
        }
    }
    if (*result < 200 || *result > 299) {
        return unexpected(classifyServerError(*result, errorBody));
    }
    if (!pending.empty()) {
        handleLine(pending); // a last line without its line break
        if (failure) {
            return unexpected(*failure);
        }
    }
    return {};
}

} // namespace orrinel
