#pragma once

#include "core/foundation/Expected.h"
#include "core/foundation/Json.h"
#include "platform/localmodel/GenerationError.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// A structured answer: one JSON object of text properties, in this order, each with the description the model
// is guided by.
struct ResponseSchema {
    struct Property {
        std::string name;
        std::string description;
    };
    std::string name;
    std::vector<Property> properties;

    json::OrderedValue toJson() const;
};

struct ChatMessage {
    std::string role; // "system" or "user"
    std::string text;
    // Images as data URLs ("data:image/jpeg;base64,..."), sent after the text for models that see.
    std::vector<std::string> imageUrls;
};

struct ChatRequest {
    std::string model;
    std::vector<ChatMessage> messages;
    std::optional<ResponseSchema> schema;
    // 0 is greedy decoding: the same prompt gives the same answer.
    double temperature = 0;
    // No answer token limit is sent: the server's own limits hold.
    std::size_t maxAnswerBytes = 256 * 1024;
    // The longest the whole request may take, on the continuous clock; zero: as long as the caller waits.
    std::chrono::milliseconds timeLimit{0};
};

// One-shot chat completions against an OpenAI-compatible server on the loopback interface.
class ChatClient {
public:
    explicit ChatClient(std::string baseUrl) : m_baseUrl(std::move(baseUrl)) {}

    static std::string requestBody(const ChatRequest& request);
    // The answer's text; blocks until it is in or stop is requested (which aborts the request).
    Expected<std::string, GenerationError> complete(const ChatRequest& request,
                                                    std::stop_token stop = {}) const;

private:
    std::string m_baseUrl;
};

// Reads an answer given under a schema: a JSON object with every property of the schema as text.
Expected<std::map<std::string, std::string>, GenerationError>
readStructuredAnswer(std::string_view answer, const ResponseSchema& schema);

} // namespace orrinel
