#include "platform/localmodel/ModelServerDiscovery.h"

#include "core/foundation/Json.h"
#include "core/foundation/Text.h"
#include "platform/http/HttpClient.h"

#include <optional>
#include <vector>

namespace orrinel {

namespace {

// The models of a "/v1/models" answer; none when the answer is no such listing.
std::optional<std::vector<std::string>> listedModels(std::string_view body) {
    const auto listing = json::parse(body);
    const json::Value* data = listing && listing->is_object() ? json::field(*listing, "data") : nullptr;
    if (!data || !data->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> models;
    for (const json::Value& model : *data) {
        if (const auto id = model.is_object() ? json::string(model, "id") : std::nullopt;
            id && !text::isBlank(*id)) {
            models.push_back(*id);
        }
    }
    return models;
}

} // namespace

std::vector<std::string> chatModelsFromListing(std::string_view modelsBody) {
    std::vector<std::string> models;
    for (const std::string& id : listedModels(modelsBody).value_or(std::vector<std::string>{})) {
        // Embedding models are listed beside chat models but cannot answer.
        if (text::lowercased(id).find("embed") == std::string::npos) {
            models.push_back(id);
        }
    }
    return models;
}

std::string chatModelFromListing(std::string_view modelsBody) {
    const auto models = chatModelsFromListing(modelsBody);
    return models.empty() ? std::string() : models.front();
}

ModelServerStatus discoverModelServer(const std::vector<ModelServerCandidate>& candidates,
                                      std::chrono::milliseconds perServerLimit, std::stop_token stop) {
    for (const ModelServerCandidate& candidate : candidates) {
        HttpRequest request;
        request.url = candidate.baseUrl + "/v1/models";
        request.loopbackOnly = true;
        request.connectTimeout = perServerLimit;
        request.idleTimeout = perServerLimit;
        request.maxResponseBytes = 1 << 20;
        const auto answer = performHttp(request, stop);
        if (!answer && answer.error().kind == HttpFailure::Kind::cancelled) {
            return {};
        }
        // Other software may listen on these ports too: only a model listing, or a model server's
        // "still loading", counts as an answer. Anything else is passed by for the next address.
        if (!answer) {
            continue;
        }
        if (answer->status == 503) {
            return {ModelServerStatus::State::loading, candidate.baseUrl, {}};
        }
        if (answer->status < 200 || answer->status > 299 || !listedModels(answer->body)) {
            continue;
        }
        const std::string model = chatModelFromListing(answer->body);
        return {model.empty() ? ModelServerStatus::State::loading : ModelServerStatus::State::ready,
                candidate.baseUrl, model};
    }
    return {};
}

} // namespace orrinel
