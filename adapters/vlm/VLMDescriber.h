#pragma once

#include "adapters/vlm/CaptionModel.h"
#include "core/model/DescribeFailureReason.h"
#include "core/model/ImageDescriber.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace orrinel {

struct VLMDescriberOptions {
    // A stop request on the token abandons the load.
    using Loader = std::function<Expected<std::shared_ptr<CaptionModel>, VisionModelError>(
        const std::filesystem::path&, std::stop_token)>;

    std::chrono::nanoseconds captionTimeout = std::chrono::seconds(30);
    std::chrono::nanoseconds idleDelay = std::chrono::seconds(60);
    // Loads the caption model from the model folder; none: from the local model servers at their usual
    // addresses.
    Loader loader;
};

// The live image describer: captions photos with the downloaded caption model. Available once the model
// folder is complete; loads the model on the first request, bounds each caption by a time limit, refuses
// captions the caption rule cannot use, and lets the model go after a rest with no successful caption. Every
// failure is also reported to the failure callback.
class VLMDescriber : public ImageDescriber {
public:
    using FailureCallback = std::function<void(DescribeFailureReason)>;
    using Options = VLMDescriberOptions;

    static constexpr std::string_view captionPrompt = "Describe what is happening in this photo in one short "
                                                      "phrase of 3 to 8 words. Answer with only the phrase.";
    static constexpr int maxTokens = 40;
    static constexpr double maxDimension = 1280;

    // The callback must not block; it runs on the thread that asked for the caption.
    VLMDescriber(std::filesystem::path directory, FailureCallback onFailure = {}, Options options = {});
    ~VLMDescriber() override;
    VLMDescriber(const VLMDescriber&) = delete;
    VLMDescriber& operator=(const VLMDescriber&) = delete;

    // available when the model folder holds the complete model, else notDownloaded. Any thread.
    DescriberAvailability availability() const override;
    // The caption exactly as the model wrote it. The request is not used: the picture alone decides, read
    // through its descriptor when it has one.
    Expected<std::string, DescribeError> describe(const DescribeRequest& request, const OpenedFile& picture,
                                                  std::stop_token stop = {}) override;

    bool holdsModel() const;

private:
    Expected<std::shared_ptr<CaptionModel>, VisionModelError> loadedModel(std::stop_token stop);
    void scheduleUnload();
    void unloadWhenRested(std::stop_token stop);
    void fail(DescribeFailureReason reason) const;

    const std::filesystem::path m_directory;
    const FailureCallback m_onFailure;
    const Options m_options;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::shared_ptr<CaptionModel> m_model;
    std::optional<std::chrono::nanoseconds> m_unloadAt; // on the continuous clock; none: no unload pending
    std::jthread m_unloader;                            // last: stopped and joined before the rest goes
};

} // namespace orrinel
