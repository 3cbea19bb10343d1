#pragma once

#include "core/naming/ContentExtractor.h"
#include "platform/process/ChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
// between calls.
//
// At rest: a helper that has waited `restAfter` without a file is ended, except one that holds at most
// `restingMemoryBytes` resident (or has read nothing yet), which stays to take the next file. A helper that
// has read a picture, a movie or a scanned page holds far more (text recognition and OpenCV stay loaded), so
// it goes; a fresh one takes its place once `prepare` has been called. So helpers at rest hold at most 30 MB
// together (a fresh helper holds about 9 MB).
//
// The idle helpers end with the extractor, which therefore cannot be copied.
class LiveExtractor final : public ContentExtractor {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{20'000};
    // Generous for three pages of text or one picture; a file that needs more is not worth reading.
    static constexpr unsigned long long memoryLimitBytes = 2ull << 30;
    static constexpr int filesPerHelper = 100;
    static constexpr std::size_t maximumIdleHelpers = 4;
    static constexpr std::chrono::milliseconds defaultRestAfter{5'000};
    static constexpr std::size_t restingMemoryBytes = std::size_t{30} << 20;

    // `orrinel-extract` in the folder of the running executable.
    static std::filesystem::path defaultHelperPath();

    explicit LiveExtractor(std::chrono::milliseconds timeout = defaultTimeout,
                           std::filesystem::path helper = defaultHelperPath(),
                           std::chrono::milliseconds restAfter = defaultRestAfter);
    ~LiveExtractor() override;
    LiveExtractor(const LiveExtractor&) = delete;
    LiveExtractor& operator=(const LiveExtractor&) = delete;

    // The file goes to the helper as its descriptor when it has one, so the helper reads nothing but that
    // file. A stop ends the helper at once and gives `unreadable`.
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                        std::stop_token stop) override;
    using ContentExtractor::extract;

    // Starts one helper in the background, unless one is waiting or being started, so that the first file
    // does not pay for starting it; from then on one helper is kept waiting at rest. Returns at once.
    void prepare();

    std::chrono::milliseconds timeout() const { return m_timeout; }
    const std::filesystem::path& helper() const { return m_helper; }
    // Processor time each file may use, in seconds: well beyond what `timeout` allows one thread.
    unsigned long long processorSecondsPerFile() const;

    // The helpers waiting for a file, and the memory they hold resident together.
    std::size_t waitingHelpers();
    std::size_t waitingMemoryBytes();

private:
    struct Helper {
        platform::ChildProcess process; // its channel is our end of the helper's standard input and output
        int filesRead = 0;
        std::chrono::steady_clock::time_point waitingSince{};
    };

    Expected<Helper, ExtractionError> startHelper() const;
    std::optional<Helper> takeIdleHelper();
    void putBack(Helper helper);
    // Starts helpers asked for by `prepare` and ends those that have waited long enough.
    void keep(std::stop_token stop);

    const std::chrono::milliseconds m_timeout;
    const std::filesystem::path m_helper;
    const std::chrono::milliseconds m_restAfter;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<Helper> m_idle;  // guarded by m_mutex, as are the three below
    int m_busy = 0;              // helpers reading a file now
    bool m_prepared = false;     // keep one helper waiting
    unsigned long m_changes = 0; // counts what the keeper may need to look at again
    std::jthread m_keeper;       // last: it ends before the members it uses
};

} // namespace orrinel
