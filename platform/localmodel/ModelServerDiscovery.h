#pragma once

#include "platform/localmodel/ModelServer.h"

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

namespace orrinel {

// Asks each candidate in order for its models; the first that answers at all is the one used.
ModelServerStatus
discoverModelServer(const std::vector<ModelServerCandidate>& candidates,
                    std::chrono::milliseconds perServerLimit = std::chrono::milliseconds(2000),
                    std::stop_token stop = {});

// The model to chat with from a "/v1/models" answer: the first listed that is not an embedding model.
std::string chatModelFromListing(std::string_view modelsBody);
// Every model of such an answer that can chat, in the order listed.
std::vector<std::string> chatModelsFromListing(std::string_view modelsBody);

} // namespace orrinel
