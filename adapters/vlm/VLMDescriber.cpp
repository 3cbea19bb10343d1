/*
 * Turns an opened picture into a caption. describe() gets the model from loadedModel(), runs the
 * caption call under a time limit, screens the text and, on success alone, starts the idle
 * countdown with scheduleUnload(). One background thread waits for that countdown and lets the
 * model go, while a new request cancels it first. m_mutex guards the model and the unload time;
 * loading and captioning run without it.
 */
#include "adapters/vlm/VLMDescriber.h"

#include "adapters/vlm/ModelDownloader.h"
#include "core/foundation/Text.h"
#include "core/model/VLMModelCatalog.h"
#include "core/naming/CaptionNamer.h"
#include "platform/files/FileDescriptor.h"
#include "platform/localmodel/TimeLimit.h"

#include <string>

namespace orrinel {
namespace {

// How many graphemes of a refused caption are kept in the error.
constexpr std::size_t unusableCaptionStart = 80;

} // namespace

VLMDescriber::VLMDescriber(std::filesystem::path directory, FailureCallback onFailure, Options options)
    : m_directory(std::move(directory)), m_onFailure(std::move(onFailure)), m_options(std::move(options)) {}

// The thread works on this object's mutex, condition variable and model, so it ends before they
// do. The stop request also wakes it from either wait. Without a successful caption it was never
// started, and there is nothing to join.
VLMDescriber::~VLMDescriber() {
    if (m_unloader.joinable()) {
        m_unloader.request_stop();
        m_unloader.join();
    }
}

DescriberAvailability VLMDescriber::availability() const {
    return ModelDownloader::isReady(m_directory, VLMModelCatalog::photoModel())
               ? DescriberAvailability::available()
               : DescriberAvailability::notDownloaded();
}

bool VLMDescriber::holdsModel() const {
    std::lock_guard lock(m_mutex);
    return m_model != nullptr;
}

void VLMDescriber::fail(DescribeFailureReason reason) const {
    if (m_onFailure) {
        m_onFailure(reason);
    }
}

Expected<std::shared_ptr<CaptionModel>, VisionModelError> VLMDescriber::loadedModel(std::stop_token stop) {
    {
        std::lock_guard lock(m_mutex);
        m_unloadAt.reset(); // a request has begun: the model stays
        if (m_model) {
            return m_model;
        }
    }
    // Loading takes long; it runs unlocked. Two requests that overlap here both load, and the later one's
    // model is kept.
    auto loaded = m_options.loader ? m_options.loader(m_directory, stop)
                                   : CaptionModel::loadDirectory(m_directory, defaultModelServers(), stop);
    // A failed load leaves m_model as it was, so the next request tries again.
    if (!loaded) {
        return loaded;
    }
    std::lock_guard lock(m_mutex);
    m_model = *loaded;
    return loaded;
}

Expected<std::string, DescribeError> VLMDescriber::describe(const DescribeRequest&, const OpenedFile& picture,
                                                            std::stop_token stop) {
    const auto model = loadedModel(stop);
    if (!model) {
        fail(DescribeFailureReason::loadFailed);
        return unexpected(DescribeError::unavailable(DescriberAvailability::failed("loadFailed")));
    }
    // This request's own share keeps the model alive until the caption ends, even if the unloader
    // resets m_model meanwhile.
    const std::shared_ptr<CaptionModel> captioner = *model;
    const std::filesystem::path readable = platform::readablePath(picture.descriptor(), picture.url());
    using Result = Expected<CaptionModel::Caption, VisionModelError>;
    const auto raced =
        withTimeLimit<Result>(m_options.captionTimeout, stop, [&](std::stop_token captionStop) {
            return captioner->caption(readable, std::string(captionPrompt), maxTokens, maxDimension,
                                      captionStop);
        });
    // Ending without a caption gives timedOut in each case, an error from the model included.
    if (raced.end != TimeLimited<Result>::End::finished || !raced.value || !*raced.value) {
        fail(DescribeFailureReason::timedOut);
        return unexpected(DescribeError::timedOut());
    }
    const std::string caption = (*raced.value)->text;
    // The rule only decides here; its cleaned result is dropped and the caller gets the model's
    // own words.
    if (!CaptionNamer::clean(caption)) {
        fail(DescribeFailureReason::unusable);
        return unexpected(DescribeError::unusable(text::graphemePrefix(caption, unusableCaptionStart)));
    }
    scheduleUnload();
    return caption;
}

// Each success sets a new time: with the default 60 s, captions ending at second 100 and 130
// unload at 190, not 160. The thread is started under the lock, so overlapping requests cannot
// start two.
void VLMDescriber::scheduleUnload() {
    std::lock_guard lock(m_mutex);
    m_unloadAt = continuousNow() + m_options.idleDelay;
    if (!m_unloader.joinable()) {
        m_unloader = std::jthread([this](std::stop_token stop) { unloadWhenRested(stop); });
    }
    m_wake.notify_all();
}

void VLMDescriber::unloadWhenRested(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (!m_unloadAt) {
            // This wait also returns on a stop, with no time set, so the loop checks both again.
            m_wake.wait(lock, stop, [this] { return m_unloadAt.has_value(); });
            continue;
        }
        const auto remaining = *m_unloadAt - continuousNow();
        if (remaining <= std::chrono::nanoseconds::zero()) {
            m_model.reset();
            m_unloadAt.reset();
            continue;
        }
        // In slices: the condition variable's clock stops while the machine sleeps, the continuous one does
        // not.
        const auto deadline = *m_unloadAt;
        // A cleared or moved time ends the slice early. With 600 ms left the slices are about 250,
        // 250 and 100 ms.
        m_wake.wait_for(lock, stop,
                        std::min<std::chrono::nanoseconds>(remaining, std::chrono::milliseconds(250)),
                        [&] { return m_unloadAt != deadline; });
    }
}

} // namespace orrinel
