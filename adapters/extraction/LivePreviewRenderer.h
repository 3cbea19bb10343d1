#pragma once

#include "adapters/extraction/LiveExtractor.h"
#include "adapters/extraction/PreviewRenderer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace orrinel {

// Decodes each preview in an `orrinel-preview` helper process of its own, under the content extractor's
// limits on memory and processor time and with no core dump, so that a damaged file a person previews can
// crash or hang only the helper: a helper still busy at `timeout` is killed. One helper per preview, and one
// at a time: only the newest preview is shown, so a new render stops the helper of the one before (which
// answers `superseded`) and starts its own only once that helper is killed and reaped. A fresh process
// carries nothing over from the last file.
class LivePreviewRenderer final : public PreviewRenderer {
public:
    // `orrinel-preview` in the folder of the running executable.
    static std::filesystem::path defaultHelperPath();

    explicit LivePreviewRenderer(std::filesystem::path helper = defaultHelperPath(),
                                 std::chrono::milliseconds timeout = defaultTimeout);

    Expected<extraction::PreviewImage, PreviewFailure>
    render(const std::filesystem::path& file, extraction::PreviewKind kind, int width, int height) override;

    // The same deadline and limits as reading a file for its name.
    static constexpr std::chrono::milliseconds defaultTimeout = LiveExtractor::defaultTimeout;
    static constexpr unsigned long long memoryLimitBytes = LiveExtractor::memoryLimitBytes;

    const std::filesystem::path& helper() const { return m_helper; }

private:
    const std::filesystem::path m_helper;
    const std::chrono::milliseconds m_timeout;

    std::mutex m_mutex;
    std::condition_variable m_helperEnded;
    uint64_t m_newest = 0;  // the number of the newest render asked for
    bool m_running = false; // a helper is started and not yet reaped
    int m_stopRunning = -1; // the write end of the running render's stop pipe; a byte on it stops that render
};

} // namespace orrinel
