#include "platform/visionmodel/VisionModel.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Text.h"
#include "platform/http/HttpClient.h"
#include "platform/localmodel/ModelServerDiscovery.h"
#include "platform/localmodel/TimeLimit.h"

#include <fmt/format.h>

#include <algorithm>

namespace orrinel {
namespace {

using Kind = VisionModelError::Kind;

// At most this many models are asked whether they see, so that a server with many models does not hold a
// load.
constexpr std::size_t mostModelsTried = 6;
// A server may load a model from disk on its first request; one that has not answered by then never will.
constexpr std::chrono::seconds probeTimeLimit{120};

// A 32 x 32 mid-gray JPEG: enough for a model to show that it sees.
const visionimage::PreparedImage& probePicture() {
    static const visionimage::PreparedImage picture{
        "data:image/jpeg;base64,"
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsI"
        "CQoKCgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoK"
        "CgoKCgoKCgoKCgoKCgr/wAARCAAgACADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAA"
        "AgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6"
        "Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXG"
        "x8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREA"
        "AgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5"
        "OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPE"
        "xcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwAooooAKKKKACiiigAooooA/9k=",
        32, 32, true};
    return picture;
}

ChatRequest chatTurn(const std::string& model, const std::string& prompt,
                     const visionimage::PreparedImage& image) {
    ChatRequest request;
    request.model = model;
    request.messages.push_back(ChatMessage{"user", prompt, {image.dataUrl}});
    return request;
}

// The family part of a model type ("lfm2-vl" of "lfm2_vl"), by which a server's model names are matched.
std::string family(const std::string& modelType) {
    std::string folded = text::lowercased(modelType);
    std::replace(folded.begin(), folded.end(), '_', '-');
    return folded;
}

} // namespace

Expected<void, VisionModelError> VisionModelContainer::generate(
    const std::string& prompt, const visionimage::PreparedImage& image, const SamplingParameters& parameters,
    const std::function<void(std::string_view)>& onText, std::stop_token stop) const {
    const auto answer =
        streamVisionChat(m_baseUrl, chatTurn(m_model, prompt, image), parameters, onText, stop);
    if (!answer && answer.error().kind != GenerationError::Case::cancelled) {
        return unexpected(VisionModelError{Kind::generation, answer.error().description, answer.error()});
    }
    return {};
}

Expected<std::shared_ptr<VisionModelContainer>, VisionModelError>
loadVisionModel(const VisionModelConfiguration& configuration,
                const std::vector<ModelServerCandidate>& candidates, std::stop_token stop) {
    std::optional<VisionModelFolder> folder;
    if (configuration.folder) {
        auto inspected = inspectVisionModelFolder(*configuration.folder);
        if (!inspected) {
            return unexpected(VisionModelError{Kind::unusableFolder, inspected.error(), std::nullopt});
        }
        folder = std::move(*inspected);
    }

    const ModelServerStatus server = discoverModelServer(candidates, std::chrono::milliseconds(2000), stop);
    if (server.state == ModelServerStatus::State::noServer) {
        return unexpected(
            VisionModelError{Kind::noServer, "no model server answers on this machine", std::nullopt});
    }
    HttpRequest listing;
    listing.url = server.baseUrl + "/v1/models";
    listing.loopbackOnly = true;
    listing.connectTimeout = std::chrono::seconds(2);
    listing.idleTimeout = std::chrono::seconds(5);
    const auto listed = performHttp(listing, stop);
    std::vector<std::string> models = listed && listed->status >= 200 && listed->status <= 299
                                          ? chatModelsFromListing(listed->body)
                                          : std::vector<std::string>{};
    if (models.empty()) {
        return unexpected(VisionModelError{
            Kind::noServer, fmt::format("the model server at {} has no model ready", server.baseUrl),
            std::nullopt});
    }
    if (configuration.modelID) {
        if (std::find(models.begin(), models.end(), *configuration.modelID) == models.end()) {
            return unexpected(VisionModelError{Kind::noVisionModel,
                                               fmt::format("the model server at {} has no model \"{}\"",
                                                           server.baseUrl, *configuration.modelID),
                                               std::nullopt});
        }
        models = {*configuration.modelID};
    } else if (folder) {
        // The downloaded model's own kind first, when the server carries it.
        const std::string wanted = family(folder->modelType);
        std::stable_partition(models.begin(), models.end(), [&](const std::string& model) {
            return family(model).find(wanted) != std::string::npos;
        });
    }

    SamplingParameters probe;
    probe.maxTokens = 1;
    std::string reasons;
    for (std::size_t at = 0; at < models.size() && at < mostModelsTried; ++at) {
        using Answer = Expected<void, GenerationError>;
        const auto raced = withTimeLimit<Answer>(probeTimeLimit, stop, [&](std::stop_token probeStop) {
            return streamVisionChat(
                server.baseUrl, chatTurn(models[at], "What is this?", probePicture()), probe,
                [](std::string_view) {}, probeStop);
        });
        if (raced.end == TimeLimited<Answer>::End::timedOut) {
            reasons += fmt::format("; {}: no answer within {} seconds", models[at],
                                   std::chrono::duration_cast<std::chrono::seconds>(probeTimeLimit).count());
            continue;
        }
        const Answer answer = raced.value.value_or(
            Answer(unexpected(GenerationError{GenerationError::Case::cancelled, "cancelled"})));
        if (answer) {
            return std::make_shared<VisionModelContainer>(server.baseUrl, models[at], std::move(folder));
        }
        if (answer.error().kind == GenerationError::Case::cancelled ||
            answer.error().kind == GenerationError::Case::serverUnreachable) {
            return unexpected(VisionModelError{Kind::noServer, answer.error().description, std::nullopt});
        }
        reasons += fmt::format("; {}: {}", models[at], answer.error().description);
    }
    return unexpected(VisionModelError{
        Kind::noVisionModel,
        fmt::format("no model of the server at {} takes pictures{}", server.baseUrl, reasons), std::nullopt});
}

} // namespace orrinel
