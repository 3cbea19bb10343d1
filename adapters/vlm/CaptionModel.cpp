#include "adapters/vlm/CaptionModel.h"

#include "platform/visionmodel/VisionImageModule.h"

#include <chrono>

namespace orrinel {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

Expected<std::shared_ptr<CaptionModel>, VisionModelError>
CaptionModel::loadDirectory(const std::filesystem::path& folder,
                            const std::vector<ModelServerCandidate>& servers, std::stop_token stop) {
    const auto start = std::chrono::steady_clock::now();
    auto container = loadVisionModel({folder, std::nullopt}, servers, stop);
    if (!container) {
        return unexpected(container.error());
    }
    return std::make_shared<CaptionModel>(std::move(*container), folder.filename().string(),
                                          secondsSince(start));
}

Expected<std::shared_ptr<CaptionModel>, VisionModelError>
CaptionModel::load(const std::string& modelID, const std::function<void(double)>& progress,
                   const std::vector<ModelServerCandidate>& servers) {
    const auto start = std::chrono::steady_clock::now();
    auto container = loadVisionModel({std::nullopt, modelID}, servers);
    if (!container) {
        return unexpected(container.error());
    }
    if (progress) {
        progress(1.0); // the server holds the model already: there is nothing to fetch
    }
    return std::make_shared<CaptionModel>(std::move(*container), modelID, secondsSince(start));
}

visionimage::PreparedImage CaptionModel::prepareImage(const std::filesystem::path& picture,
                                                      double maxDimension) {
    if (auto prepared = VisionImageModule::besideProgram().prepare(picture, maxDimension)) {
        return std::move(*prepared);
    }
    return {"file://" + std::filesystem::absolute(picture).string(), 0, 0, false};
}

Expected<CaptionModel::Caption, VisionModelError> CaptionModel::caption(const std::filesystem::path& picture,
                                                                        const std::string& prompt,
                                                                        int maxTokens, double maxDimension,
                                                                        std::stop_token stop) const {
    const auto start = std::chrono::steady_clock::now();
    SamplingParameters parameters;
    parameters.maxTokens = maxTokens;
    parameters.temperature = 0;
    parameters.topP = 1.0;
    parameters.topK = 0;
    parameters.minP = 0;
    parameters.repetitionPenalty = 1.15;
    parameters.repetitionContextSize = 20;

    return m_container->perform([&](VisionModelContainer& container) -> Expected<Caption, VisionModelError> {
        const visionimage::PreparedImage image = prepareImage(picture, maxDimension);
        std::string text;
        const auto generated = container.generate(
            prompt, image, parameters, [&](std::string_view piece) { text += piece; }, stop);
        if (!generated) {
            return unexpected(generated.error());
        }
        return Caption{std::move(text), secondsSince(start)};
    });
}

} // namespace orrinel
