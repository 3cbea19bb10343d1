#pragma once

#include "core/foundation/Expected.h"
#include "platform/localmodel/ModelServer.h"
#include "platform/visionmodel/PreparedImage.h"
#include "platform/visionmodel/VisionChat.h"
#include "platform/visionmodel/VisionModelFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace orrinel {

// Why a vision model could not be loaded or could not answer.
struct VisionModelError {
    enum class Kind {
        unusableFolder, // the model folder is missing, incomplete or not a vision model
        noServer,       // no model server answers on the loopback interface, or it is still loading
        noVisionModel,  // the server has no model that takes pictures
        generation,     // the model failed while answering
    };
    Kind kind;
    std::string description;
    std::optional<GenerationError> generationError; // for `generation`
    friend bool operator==(const VisionModelError&, const VisionModelError&) = default;
};

// Where to load from: a downloaded model folder, or a model the server knows by name.
struct VisionModelConfiguration {
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> modelID;
};

// One loaded vision model behind exclusive access: one generation at a time.
class VisionModelContainer {
public:
    VisionModelContainer(std::string baseUrl, std::string model, std::optional<VisionModelFolder> folder)
        : m_baseUrl(std::move(baseUrl)), m_model(std::move(model)), m_folder(std::move(folder)) {}

    const std::string& baseUrl() const { return m_baseUrl; }
    const std::string& model() const { return m_model; }
    const std::optional<VisionModelFolder>& folder() const { return m_folder; }

    // Runs the work with the container to itself.
    template <class Work> auto perform(Work&& work) {
        std::lock_guard lock(m_exclusive);
        return work(*this);
    }

    // Streams the answer to one user turn of text and one picture. Stopping keeps the pieces given so far.
    Expected<void, VisionModelError> generate(const std::string& prompt,
                                              const visionimage::PreparedImage& image,
                                              const SamplingParameters& parameters,
                                              const std::function<void(std::string_view)>& onText,
                                              std::stop_token stop = {}) const;

private:
    const std::string m_baseUrl;
    const std::string m_model;
    const std::optional<VisionModelFolder> m_folder;
    std::mutex m_exclusive;
};

// Loads a vision model: checks the folder when the configuration names one, finds the model server among the
// candidates, and asks its models, those named like the folder's model first, to describe a small picture;
// the first that answers is the one used.
Expected<std::shared_ptr<VisionModelContainer>, VisionModelError>
loadVisionModel(const VisionModelConfiguration& configuration,
                const std::vector<ModelServerCandidate>& candidates = defaultModelServers(),
                std::stop_token stop = {});

} // namespace orrinel
