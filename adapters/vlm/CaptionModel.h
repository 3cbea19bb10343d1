#pragma once

#include "core/foundation/Expected.h"
#include "platform/localmodel/ModelServer.h"
#include "platform/visionmodel/VisionModel.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace orrinel {

// One loaded caption model, ready to write a short caption for one picture. Never changes after loading, so
// one instance may serve several threads; its container lets one caption run at a time.
class CaptionModel {
public:
    static constexpr double maximumImageDimension = 1280;

    struct Caption {
        std::string text; // as generated, not trimmed
        double seconds = 0;
    };

    CaptionModel(std::shared_ptr<VisionModelContainer> container, std::string modelID, double loadSeconds)
        : m_container(std::move(container)), m_modelID(std::move(modelID)), m_loadSeconds(loadSeconds) {}

    // From the downloaded model folder: the folder is checked, then a model of the local server that sees.
    static Expected<std::shared_ptr<CaptionModel>, VisionModelError>
    loadDirectory(const std::filesystem::path& folder,
                  const std::vector<ModelServerCandidate>& servers = defaultModelServers(),
                  std::stop_token stop = {});
    // A model the local server knows by this name; progress hears 1 once it is loaded.
    static Expected<std::shared_ptr<CaptionModel>, VisionModelError>
    load(const std::string& modelID, const std::function<void(double)>& progress = {},
         const std::vector<ModelServerCandidate>& servers = defaultModelServers());

    // The picture upright and scaled down; a file that cannot be read goes as its file URL, for the model's
    // side to refuse.
    static visionimage::PreparedImage prepareImage(const std::filesystem::path& picture, double maxDimension);

    // Greedy generation of at most maxTokens. A stop request ends it and keeps the text so far, without an
    // error.
    Expected<Caption, VisionModelError> caption(const std::filesystem::path& picture,
                                                const std::string& prompt, int maxTokens,
                                                double maxDimension = maximumImageDimension,
                                                std::stop_token stop = {}) const;

    const std::string& modelID() const { return m_modelID; }
    double loadSeconds() const { return m_loadSeconds; }

private:
    const std::shared_ptr<VisionModelContainer> m_container;
    const std::string m_modelID;
    const double m_loadSeconds;
};

} // namespace orrinel
