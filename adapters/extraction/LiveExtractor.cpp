#include "adapters/extraction/LiveExtractor.h"

#include "adapters/extraction/ExtractionReply.h"
#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace orrinel {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // the sanitizer reserves terabytes of address space and reports on stderr
#else
constexpr bool sanitized = false;
#endif

std::string signalName(int signal) {
    const char* description = ::sigdescr_np(signal);
    return description ? std::string(description) : "signal " + std::to_string(signal);
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

// Waits for the child until the deadline; kills it when the deadline passes. True when it ended by itself.
bool reap(pid_t child, Clock::time_point deadline, int& status) {
    // A child that closed its output is nearly always exiting: look again soon, then less and less often.
    auto pause = std::chrono::microseconds(20);
    while (true) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            return true;
        }
        if (done < 0 && errno != EINTR) {
            return true; // nothing left to wait for
        }
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
}

// What came of handing one request to a helper.
struct Exchange {
    enum class Outcome { replied, gone, timedOut, malformed, tooLong };
    Outcome outcome;
    std::string reply; // when replied
    bool requestSent = false;
};

enum class Wait { ready, timedOut, failed };

// Waits until the channel is ready for `events` or the deadline passes.
Wait waitFor(int channel, short events, Clock::time_point deadline) {
    while (true) {
        pollfd fd{channel, events, 0};
        const int ready = ::poll(&fd, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return Wait::ready;
        }
        if (ready < 0 && errno != EINTR) {
            return Wait::failed;
        }
        if (Clock::now() >= deadline) {
            return Wait::timedOut;
        }
    }
}

Exchange exchange(int channel, const std::string& request, Clock::time_point deadline) {
    std::string_view unsent = request;
    while (!unsent.empty()) {
        if (const Wait wait = waitFor(channel, POLLOUT, deadline); wait != Wait::ready) {
            return {
                wait == Wait::timedOut ? Exchange::Outcome::timedOut : Exchange::Outcome::gone, {}, false};
        }
        ssize_t sent = ::send(channel, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (sent < 0) {
            return {Exchange::Outcome::gone, {}, false}; // the helper's end is closed: it is gone or going
        }
        unsent.remove_prefix(static_cast<size_t>(sent));
    }

    std::string received;
    char buffer[16384];
    while (true) {
        if (const Wait wait = waitFor(channel, POLLIN, deadline); wait != Wait::ready) {
            return {wait == Wait::timedOut ? Exchange::Outcome::timedOut : Exchange::Outcome::gone, {}, true};
        }
        ssize_t got = ::recv(channel, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return {Exchange::Outcome::gone, {}, true};
        }
        received.append(buffer, static_cast<size_t>(got));
        auto reply = extraction::readFrame(received, extraction::maximumReplyBytes);
        switch (reply.status) {
        case extraction::Frame::Status::incomplete:
            continue;
        case extraction::Frame::Status::malformed:
            return {Exchange::Outcome::malformed, {}, true};
        case extraction::Frame::Status::tooLong:
            return {Exchange::Outcome::tooLong, {}, true};
        case extraction::Frame::Status::complete:
            // Anything after the one reply means the helper is out of step with us.
            if (reply.size != received.size()) {
                return {Exchange::Outcome::malformed, {}, true};
            }
            return {Exchange::Outcome::replied, std::string(reply.body), true};
        }
    }
}

} // namespace

std::filesystem::path LiveExtractor::defaultHelperPath() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "orrinel-extract";
    }
    return self.parent_path() / "orrinel-extract";
}

LiveExtractor::LiveExtractor(std::chrono::milliseconds timeout, std::filesystem::path helper)
    : m_timeout(timeout), m_helper(std::move(helper)) {}

LiveExtractor::~LiveExtractor() {
    std::vector<Helper> idle;
    {
        std::lock_guard lock(m_mutex);
        idle.swap(m_idle);
    }
    for (auto& helper : idle) {
        stop(helper);
    }
}

unsigned long long LiveExtractor::processorSecondsPerFile() const {
    return 4 * static_cast<unsigned long long>(std::chrono::ceil<std::chrono::seconds>(m_timeout).count()) +
           5;
}

Expected<LiveExtractor::Helper, ExtractionError> LiveExtractor::startHelper() const {
    // The helper applies the limits to itself before it reads a file; spawning (rather than forking) keeps
    // starting it cheap however large the application has grown.
    std::vector<std::string> args = {m_helper.string(),
                                     "--cpu-seconds",
                                     std::to_string(processorSecondsPerFile()),
                                     "--memory-bytes",
                                     std::to_string(memoryLimitBytes),
                                     "--serve"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return unexpected(
            ExtractionError::unreadable("No channel to the reader: " + std::string(std::strerror(errno))));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    if (!sanitized) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    Helper helper;
    int spawned = ::posix_spawn(&helper.process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        log::notice("extraction", "The reader {} could not be started: {}.", m_helper.string(),
                    std::strerror(spawned));
        return unexpected(ExtractionError::unreadable("The reader could not be started."));
    }
    helper.channel = ends[0];
    return helper;
}

std::optional<LiveExtractor::Helper> LiveExtractor::takeIdleHelper() {
    while (true) {
        Helper helper;
        {
            std::lock_guard lock(m_mutex);
            if (m_idle.empty()) {
                return std::nullopt;
            }
            // The one used last is the likeliest to be warm.
            helper = m_idle.back();
            m_idle.pop_back();
        }
        // An idle helper has nothing to say; one that closed its end or speaks out of turn is of no use.
        pollfd quiet{helper.channel, POLLIN | POLLRDHUP, 0};
        if (::poll(&quiet, 1, 0) == 0) {
            return helper;
        }
        stop(helper);
    }
}

void LiveExtractor::putBack(Helper helper) {
    if (helper.filesRead < filesPerHelper) {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < maximumIdleHelpers) {
            m_idle.push_back(helper);
            return;
        }
    }
    stop(helper);
}

void LiveExtractor::stop(Helper& helper) {
    ::close(helper.channel);
    helper.channel = -1;
    ::kill(helper.process, SIGKILL);
    int status = 0;
    while (::waitpid(helper.process, &status, 0) < 0 && errno == EINTR) {
    }
    helper.process = -1;
}

Expected<ExtractedContent, ExtractionError> LiveExtractor::extract(const std::filesystem::path& file,
                                                                   FileKind kind) {
    if (kind == FileKind::other) {
        return unexpected(ExtractionError::unsupported(FileKind::other));
    }
    auto deadline = Clock::now() + m_timeout;
    const std::string request = extraction::encodeRequest(file, kind);
    const std::string name = file.filename().string();

    Helper helper;
    Exchange done;
    while (true) {
        auto idle = takeIdleHelper();
        if (idle) {
            helper = *idle;
        } else {
            auto started = startHelper();
            if (!started) {
                return unexpected(started.error());
            }
            helper = *started;
        }
        done = exchange(helper.channel, request, deadline);
        if (done.outcome == Exchange::Outcome::gone && idle && !done.requestSent) {
            stop(helper); // it ended while it waited, before this file reached it: not the file's doing
            continue;
        }
        break;
    }

    if (done.outcome == Exchange::Outcome::replied) {
        if (auto decoded = extraction::decodeReply(done.reply)) {
            helper.filesRead += 1;
            putBack(helper);
            return std::move(*decoded);
        }
        done.outcome = Exchange::Outcome::malformed;
    }
    switch (done.outcome) {
    case Exchange::Outcome::replied:
    case Exchange::Outcome::gone:
        break;
    case Exchange::Outcome::timedOut:
        stop(helper);
        log::notice("extraction", "Reading {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(ExtractionError::timedOut());
    case Exchange::Outcome::malformed:
        stop(helper);
        log::notice("extraction", "The reader of {} gave a malformed reply.", name);
        return unexpected(ExtractionError::unreadable("The reader's reply was malformed."));
    case Exchange::Outcome::tooLong:
        stop(helper);
        return unexpected(ExtractionError::unreadable("The reader's reply was too long."));
    }

    // The helper closed its end without a whole reply: it is exiting, or has.
    ::close(helper.channel);
    int status = 0;
    if (!reap(helper.process, deadline, status)) {
        log::notice("extraction", "Reading {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(ExtractionError::timedOut());
    }
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        if (signal == SIGXCPU) {
            return unexpected(ExtractionError::timedOut()); // out of processor time: the same as too long
        }
        log::notice("extraction", "The reader of {} crashed: {}.", name, signalName(signal));
        return unexpected(ExtractionError::unreadable("The reader crashed (" + signalName(signal) + ")."));
    }
    int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    log::notice("extraction", "The reader of {} gave no reply (exit status {}).", name, exitStatus);
    if (exitStatus == 127) {
        return unexpected(ExtractionError::unreadable("The reader could not be started."));
    }
    return unexpected(
        ExtractionError::unreadable("The reader failed (exit status " + std::to_string(exitStatus) + ")."));
}

} // namespace orrinel
