#pragma once

#include "core/foundation/Expected.h"
#include "platform/localmodel/ChatClient.h"
#include "platform/localmodel/GenerationError.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace orrinel {

// How tokens are picked. Each goes to the server under the name OpenAI-compatible servers read it by
// (llama.cpp's own names where OpenAI has none); servers ignore the names they do not know.
struct SamplingParameters {
    int maxTokens = 40;
    double temperature = 0; // greedy
    double topP = 1.0;      // no nucleus cut
    int topK = 0;           // off
    double minP = 0;        // off
    double repetitionPenalty = 1.15;
    int repetitionContextSize = 20;
    std::optional<double> presencePenalty;
    std::optional<double> frequencyPenalty;
    std::optional<uint64_t> seed;
};

// The request body of a streamed chat turn with these parameters.
std::string visionChatBody(const ChatRequest& request, const SamplingParameters& parameters);

// One chat turn whose answer streams back as server-sent events; each piece of text goes to onText as it
// comes. Ends at the answer's end, on an error, or when stop is requested (then `cancelled`, the pieces given
// so far stand). baseUrl is up to, not including, "/v1"; it must be a loopback address.
Expected<void, GenerationError> streamVisionChat(const std::string& baseUrl, const ChatRequest& request,
                                                 const SamplingParameters& parameters,
                                                 const std::function<void(std::string_view)>& onText,
                                                 std::stop_token stop = {});

} // namespace orrinel
