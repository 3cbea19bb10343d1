#include "adapters/extraction/LivePreviewRenderer.h"

#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Log.h"
#include "platform/process/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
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

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

enum class Read { ended, timedOut, tooLong, failed };

// Reads the helper's output until it closes, the deadline passes or more arrives than any reply may hold.
Read readAll(int fd, std::string& into, std::size_t limit, Clock::time_point deadline) {
    char buffer[65536];
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, millisecondsUntil(deadline));
        if (polled < 0 && errno != EINTR) {
            return Read::failed;
        }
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
        if (into.size() > limit) {
            return Read::tooLong;
        }
    }
}

} // namespace

std::filesystem::path LivePreviewRenderer::defaultHelperPath() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("orrinel-preview") : self.parent_path() / "orrinel-preview";
}

LivePreviewRenderer::LivePreviewRenderer(std::filesystem::path helper, std::chrono::milliseconds timeout)
    : m_helper(std::move(helper)), m_timeout(timeout) {}

Expected<extraction::PreviewImage, PreviewFailure>
LivePreviewRenderer::render(const std::filesystem::path& file, extraction::PreviewKind kind, int width,
                            int height) {
    const auto deadline = Clock::now() + m_timeout;
    const std::string name = file.filename().string();
    // Processor time well beyond what the deadline allows one thread, as for reading a file for its name.
    const auto cpuSeconds = 4 * std::chrono::ceil<std::chrono::seconds>(m_timeout).count() + 5;

    platform::ChildProcess::Options options;
    options.input = platform::ChildProcess::Stream::discarded;
    options.output = platform::ChildProcess::Stream::piped;
    options.error =
        sanitized ? platform::ChildProcess::Stream::inherited : platform::ChildProcess::Stream::discarded;
    options.environment = {"OMP_THREAD_LIMIT=1"};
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

    std::string received;
    const Read read = readAll(process->output().get(), received,
                              extraction::maximumPreviewReplyBytes(width, height) + 16, deadline);
    process->output().reset();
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
    const auto ending = process->waitUntil(deadline);
    if (!ending.byItself) {
        log::notice("preview", "Previewing {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(failure(PreviewFailure::Case::timedOut, "The preview took too long."));
    }
    if (WIFSIGNALED(ending.status)) {
        const int signal = WTERMSIG(ending.status);
        const char* description = ::sigdescr_np(signal);
        const std::string what = description ? description : "signal " + std::to_string(signal);
        log::notice("preview", "The preview helper crashed on {}: {}.", name, what);
        return unexpected(
            failure(PreviewFailure::Case::crashed, "The preview helper crashed (" + what + ")."));
    }

    const auto reply = extraction::readFrame(received, extraction::maximumPreviewReplyBytes(width, height));
    auto decoded = reply.status == extraction::Frame::Status::complete && reply.size == received.size()
                       ? extraction::decodePreviewReply(reply.body, width, height)
                       : std::nullopt;
    if (!decoded) {
        const int exitStatus = WIFEXITED(ending.status) ? WEXITSTATUS(ending.status) : -1;
        log::notice("preview", "The preview helper gave no usable reply for {} (exit status {}).", name,
                    exitStatus);
        return unexpected(
            failure(PreviewFailure::Case::unavailable, "The preview helper gave no usable reply."));
    }
    if (!*decoded) {
        return unexpected(failure(PreviewFailure::Case::undecodable, decoded->error()));
    }
    return std::move(decoded->value());
}

} // namespace orrinel
