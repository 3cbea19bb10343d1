/*
 * Runs one helper process per call to turn a file into a picture of bounded size. A render takes
 * its turn under the mutex, spawns the helper, collects its output until the pipe closes, waits
 * for the process to end and then decodes the single framed reply. One deadline covers both
 * reading and ending, and both loops also watch the render's stop pipe, through which a newer call
 * on another thread interrupts this one. Each way out after the turn is taken hands it on through
 * the `Finished` guard.
 */
#include "adapters/extraction/LivePreviewRenderer.h"

#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Log.h"
#include "platform/process/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace orrinel {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // the sanitizer reports on standard error
#else
constexpr bool sanitized = false;
#endif

PreviewFailure failure(PreviewFailure::Case reason, std::string detail) {
    return {reason, std::move(detail)};
}

// Rounded up, so 0.4 ms left polls for 1 ms instead of spinning on 0. A passed deadline gives 0,
// and a distant one is cut to 1000, so a return from poll with nothing ready does not mean time is
// up: callers must look at the clock themselves.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

// Only `ended` leaves output worth decoding; after the others the helper may still be running and
// the caller must kill it.
enum class Read { ended, timedOut, tooLong, failed, stopped };

// The byte is never read from the pipe, so a stop stays visible to later polls: one that arrives
// just as `readAll` ends is still seen by `waitForEnd`.
bool hasByte(const pollfd& stop) {
    return (stop.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Reads the helper's output until it closes, the deadline passes, a newer preview asks this one to stop (a
// byte on `stop`) or more arrives than any reply may hold.
Read readAll(int fd, int stop, std::string& into, std::size_t limit, Clock::time_point deadline) {
    char buffer[65536];
    while (true) {
        pollfd ready[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        const int polled = ::poll(ready, 2, millisecondsUntil(deadline));
        if (polled < 0 && errno != EINTR) {
            return Read::failed;
        }
        // Looked at before the output, so a helper that writes without pause cannot delay a stop.
        if (polled > 0 && hasByte(ready[1])) {
            return Read::stopped;
        }
        // Covers both an expired poll and one interrupted by a signal; `ready` holds nothing to
        // act on in either case.
        if (polled <= 0) {
            if (Clock::now() >= deadline) {
                return Read::timedOut;
            }
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Read::failed;
        }
        if (got == 0) {
            return Read::ended;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        // Checked after appending, so `into` can pass the limit by up to one buffer before reading
        // stops.
        if (into.size() > limit) {
            return Read::tooLong;
        }
    }
}

enum class Wait { ended, timedOut, stopped };

// Waits for a helper that closed its output to end: it nearly always is ending, so it is looked at often. One
// still running at the deadline, or when a newer preview asks, is killed; either way it is reaped.
Wait waitForEnd(platform::ChildProcess& process, int stop, Clock::time_point deadline, int& status) {
    while (true) {
        // Asked before the clock, so a helper that has already ended counts as ended even when the
        // deadline has just passed.
        if (auto ended = process.tryWait()) {
            status = *ended;
            return Wait::ended;
        }
        if (Clock::now() >= deadline) {
            status = process.kill();
            return Wait::timedOut;
        }
        pollfd ready{stop, POLLIN, 0};
        // Serves as the pause between looks at the process: at most 5 ms, cut short by a stop.
        if (::poll(&ready, 1, std::min(5, millisecondsUntil(deadline))) > 0 && hasByte(ready)) {
            status = process.kill();
            return Wait::stopped;
        }
    }
}

} // namespace

std::filesystem::path LivePreviewRenderer::defaultHelperPath() {
    std::error_code error;
    // On Linux this link names the running executable; if it cannot be read, the bare helper name
    // is used.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("orrinel-preview") : self.parent_path() / "orrinel-preview";
}

LivePreviewRenderer::LivePreviewRenderer(std::filesystem::path helper, std::chrono::milliseconds timeout)
    : m_helper(std::move(helper)), m_timeout(timeout) {}

Expected<extraction::PreviewImage, PreviewFailure>
LivePreviewRenderer::render(const std::filesystem::path& file, extraction::PreviewKind kind, int width,
                            int height) {
    // This render's stop pipe: a newer render writes a byte to it.
    int ends[2];
    // Non-blocking, because a newer render writes to this pipe while holding the mutex;
    // close-on-exec, so the helper does not inherit either end.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return unexpected(failure(PreviewFailure::Case::unavailable, "No pipe for the preview helper."));
    }
    platform::FileDescriptor stop(ends[0]);
    platform::FileDescriptor stopWrite(ends[1]);
    {
        std::unique_lock lock(m_mutex);
        // With render 1 running and 2 waiting, render 3 raises `m_newest` to 3. When 1 finishes, 2
        // finds its number outdated and gives up, and 3 goes on.
        const uint64_t mine = ++m_newest;
        if (m_stopRunning >= 0) {
            const char byte = 1;
            std::ignore = ::write(m_stopRunning, &byte, 1); // a full pipe already holds a stop
        }
        // The helper before is gone before this one starts: two never hold their memory at once.
        m_helperEnded.wait(lock, [&] { return !m_running || m_newest != mine; });
        if (m_newest != mine) {
            return unexpected(failure(PreviewFailure::Case::superseded, "A newer preview was asked for."));
        }
        // Set under the same lock that saw it false, so two waiting renders cannot both take the
        // turn.
        m_running = true;
        m_stopRunning = stopWrite.get();
    }
    // Once this render's helper is reaped (or never started), the next may start its own.
    struct Finished {
        LivePreviewRenderer& renderer;
        // Declared after the pipe ends, so it is destroyed before them: `m_stopRunning` is cleared
        // under the lock while its descriptor is still open, and no other render can write to a
        // closed or reused one.
        ~Finished() {
            {
                std::lock_guard lock(renderer.m_mutex);
                renderer.m_running = false;
                renderer.m_stopRunning = -1;
            }
            // Wakes all waiters, since the outdated ones must return too.
            renderer.m_helperEnded.notify_all();
        }
    } finished{*this};

    // Counted from here, so time spent waiting for the previous helper is not taken from this one.
    const auto deadline = Clock::now() + m_timeout;
    const std::string name = file.filename().string();
    // Processor time well beyond what the deadline allows one thread, as for reading a file for its name.
    const auto cpuSeconds = 4 * std::chrono::ceil<std::chrono::seconds>(m_timeout).count() + 5;

    platform::ChildProcess::Options options;
    options.input = platform::ChildProcess::Stream::discarded;
    options.output = platform::ChildProcess::Stream::piped;
    options.error =
        sanitized ? platform::ChildProcess::Stream::inherited : platform::ChildProcess::Stream::discarded;
    // Holds OpenMP code in the helper to one thread, which the processor time above is reckoned
    // for.
    options.environment = {"OMP_THREAD_LIMIT=1"};
    // Options come first, then exactly four arguments in the order `runPreviewHelper` reads them.
    // With the default timeout of 20 s, the processor limit is 4 * 20 + 5 = 85 seconds.
    auto process = platform::ChildProcess::spawn(
        {m_helper.string(), "--cpu-seconds", std::to_string(cpuSeconds), "--memory-bytes",
         std::to_string(memoryLimitBytes), std::string(extraction::rawValue(kind)), std::to_string(width),
         std::to_string(height), file.string()},
        options);
    if (!process) {
        log::notice("preview", "The preview helper {} could not be started: {}.", m_helper.string(),
                    std::strerror(process.error()));
        return unexpected(
            failure(PreviewFailure::Case::unavailable, "The preview helper could not be started."));
    }

    const auto superseded = [&] {
        log::debug("preview", "Previewing {} stopped for a newer preview.", name);
        return unexpected(failure(PreviewFailure::Case::superseded, "A newer preview was asked for."));
    };
    std::string received;
    const Read read = readAll(process->output().get(), stop.get(), received,
                              extraction::maximumPreviewReplyBytes(width, height) + 16, deadline);
    // Nothing more is read on any outcome; a helper still writing meets a broken pipe instead of
    // blocking on a full one.
    process->output().reset();
    if (read == Read::stopped) {
        process->kill();
        return superseded();
    }
    if (read == Read::timedOut) {
        process->kill();
        log::notice("preview", "Previewing {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(failure(PreviewFailure::Case::timedOut, "The preview took too long."));
    }
    if (read != Read::ended) {
        process->kill();
        return unexpected(
            failure(PreviewFailure::Case::unavailable, "The preview helper's reply was too long."));
    }
    int status = 0;
    // A closed output does not mean the process is gone, and its status is needed to tell a crash
    // from a normal exit.
    const Wait waited = waitForEnd(*process, stop.get(), deadline, status);
    if (waited == Wait::stopped) {
        return superseded();
    }
    if (waited == Wait::timedOut) {
        log::notice("preview", "Previewing {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(failure(PreviewFailure::Case::timedOut, "The preview took too long."));
    }
    // Tested before the reply, so even a complete picture is dropped if the helper then died of a
    // signal.
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // Null for a number without a description, hence the fallback to the plain number.
        const char* description = ::sigdescr_np(signal);
        const std::string what = description ? description : "signal " + std::to_string(signal);
        log::notice("preview", "The preview helper crashed on {}: {}.", name, what);
        return unexpected(
            failure(PreviewFailure::Case::crashed, "The preview helper crashed (" + what + ")."));
    }

    const auto reply = extraction::readFrame(received, extraction::maximumPreviewReplyBytes(width, height));
    // The frame must account for every byte received; anything after it makes the whole reply
    // unusable.
    auto decoded = reply.status == extraction::Frame::Status::complete && reply.size == received.size()
                       ? extraction::decodePreviewReply(reply.body, width, height)
                       : std::nullopt;
    if (!decoded) {
        // An exit code does not decide the outcome: it is only logged, with -1 when there is none.
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        log::notice("preview", "The preview helper gave no usable reply for {} (exit status {}).", name,
                    exitStatus);
        return unexpected(
            failure(PreviewFailure::Case::unavailable, "The preview helper gave no usable reply."));
    }
    // Two layers: an empty `decoded` means a malformed reply, while an error inside it is a
    // well-formed answer saying that the file could not be decoded.
    if (!*decoded) {
        return unexpected(failure(PreviewFailure::Case::undecodable, decoded->error()));
    }
    return std::move(decoded->value());
}

} // namespace orrinel
