#pragma once

#include "core/naming/ContentExtractor.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrinel {

// The content extractor of the running application. Files are read by `orrinel-extract` helpers in child
// processes, under limits on memory and on processor time per file and with no core dump, so that a malformed
// file that crashes or hangs poppler, tesseract, OpenCV or libavformat never takes the application down or
// holds the engine: a helper still busy at `timeout` is killed and the file gives `timedOut`; a helper that
// crashes, exits or answers with anything but one well-formed reply gives `unreadable` with a short reason.
// Kind `other` fails at once without a helper.
//
// Starting a helper and loading its libraries costs more than reading a born-digital PDF, so helpers are
// kept: a call takes an idle helper (or starts one when none is idle, so any number of calls may run at
// once), sends it the file and puts it back after a good reply. A helper that failed in any way is never used
// again; the next call starts a fresh one. So that what the libraries keep from file to file cannot grow
// without bound, a helper is retired after `filesPerHelper` files, and at most `maximumIdleHelpers` wait
// between calls. The idle helpers end with the extractor, which therefore cannot be copied.
class LiveExtractor final : public ContentExtractor {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{20'000};
    // Generous for three pages of text or one picture; a file that needs more is not worth reading.
    static constexpr unsigned long long memoryLimitBytes = 2ull << 30;
    static constexpr int filesPerHelper = 100;
    static constexpr std::size_t maximumIdleHelpers = 4;

    // `orrinel-extract` in the folder of the running executable.
    static std::filesystem::path defaultHelperPath();

    explicit LiveExtractor(std::chrono::milliseconds timeout = defaultTimeout,
                           std::filesystem::path helper = defaultHelperPath());
    ~LiveExtractor() override;
    LiveExtractor(const LiveExtractor&) = delete;
    LiveExtractor& operator=(const LiveExtractor&) = delete;

    Expected<ExtractedContent, ExtractionError> extract(const std::filesystem::path& file,
                                                        FileKind kind) override;

    std::chrono::milliseconds timeout() const { return m_timeout; }
    const std::filesystem::path& helper() const { return m_helper; }
    // Processor time each file may use, in seconds: well beyond what `timeout` allows one thread.
    unsigned long long processorSecondsPerFile() const;

private:
    struct Helper {
        pid_t process = -1;
        int channel = -1; // our end of the helper's standard input and output
        int filesRead = 0;
    };

    Expected<Helper, ExtractionError> startHelper() const;
    std::optional<Helper> takeIdleHelper();
    void putBack(Helper helper);
    // Kills and reaps the helper.
    static void stop(Helper& helper);

    const std::chrono::milliseconds m_timeout;
    const std::filesystem::path m_helper;
    std::mutex m_mutex;
    std::vector<Helper> m_idle; // guarded by m_mutex
};

} // namespace orrinel
