#include "adapters/extraction/LiveExtractor.h"

#include "adapters/extraction/ExtractionReply.h"
#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

// What came of handing one request to a helper.
struct Exchange {
    enum class Outcome { replied, gone, timedOut, stopped, malformed, tooLong };
    Outcome outcome;
    std::string reply; // when replied
    bool requestSent = false;
};

enum class Wait { ready, timedOut, stopped, failed };

Exchange::Outcome outcomeOf(Wait wait) {
    switch (wait) {
    case Wait::timedOut:
        return Exchange::Outcome::timedOut;
    case Wait::stopped:
        return Exchange::Outcome::stopped;
    case Wait::ready:
    case Wait::failed:
        break;
    }
    return Exchange::Outcome::gone;
}

// Waits until the channel is ready for `events`, the deadline passes or `stopped` (when open) can be read.
Wait waitFor(int channel, short events, Clock::time_point deadline, int stopped) {
    while (true) {
        pollfd fds[2] = {{channel, events, 0}, {stopped, POLLIN, 0}};
        const int ready = ::poll(fds, stopped >= 0 ? 2 : 1, millisecondsUntil(deadline));
        if (ready > 0 && fds[1].revents != 0) {
            return Wait::stopped;
        }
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

// Sends the first bytes of a request, with the descriptor of the file to read when there is one.
ssize_t sendFirst(int channel, std::string_view bytes, std::optional<int> descriptor) {
    if (!descriptor) {
        return ::send(channel, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    iovec data{const_cast<char*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* part = CMSG_FIRSTHDR(&message);
    part->cmsg_level = SOL_SOCKET;
    part->cmsg_type = SCM_RIGHTS;
    part->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(part), &*descriptor, sizeof(int));
    return ::sendmsg(channel, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

Exchange exchange(int channel, const std::string& request, std::optional<int> descriptor,
                  Clock::time_point deadline, int stopped) {
    std::string_view unsent = request;
    bool first = true;
    while (!unsent.empty()) {
        if (const Wait wait = waitFor(channel, POLLOUT, deadline, stopped); wait != Wait::ready) {
            return {outcomeOf(wait), {}, false};
        }
        // The descriptor travels with the request's first bytes, once.
        ssize_t sent = first ? sendFirst(channel, unsent, descriptor)
                             : ::send(channel, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (sent < 0) {
            return {Exchange::Outcome::gone, {}, false}; // the helper's end is closed: it is gone or going
        }
        first = false;
        unsent.remove_prefix(static_cast<size_t>(sent));
    }

    std::string received;
    char buffer[16384];
    while (true) {
        if (const Wait wait = waitFor(channel, POLLIN, deadline, stopped); wait != Wait::ready) {
            return {outcomeOf(wait), {}, true};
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

LiveExtractor::LiveExtractor(std::chrono::milliseconds timeout, std::filesystem::path helper,
                             std::chrono::milliseconds restAfter)
    : m_timeout(timeout), m_helper(std::move(helper)), m_restAfter(restAfter),
      m_keeper([this](std::stop_token stop) { keep(std::move(stop)); }) {}

LiveExtractor::~LiveExtractor() {
    m_keeper.request_stop();
    m_keeper.join();
    std::vector<Helper> idle;
    {
        std::lock_guard lock(m_mutex);
        idle.swap(m_idle);
    }
    // Each helper is killed and reaped as it goes.
}

unsigned long long LiveExtractor::processorSecondsPerFile() const {
    return 4 * static_cast<unsigned long long>(std::chrono::ceil<std::chrono::seconds>(m_timeout).count()) +
           5;
}

Expected<LiveExtractor::Helper, ExtractionError> LiveExtractor::startHelper() const {
    // The helper applies the limits to itself before it reads a file; spawning (rather than forking) keeps
    // starting it cheap however large the application has grown.
    platform::ChildProcess::Options options;
    options.channel = true;
    options.error =
        sanitized ? platform::ChildProcess::Stream::inherited : platform::ChildProcess::Stream::discarded;
    // One thread for text recognition: its OpenMP threads only fight each other and the engine for the
    // processor, and a helper is one of several.
    options.environment = {"OMP_THREAD_LIMIT=1"};
    auto process = platform::ChildProcess::spawn({m_helper.string(), "--cpu-seconds",
                                                  std::to_string(processorSecondsPerFile()), "--memory-bytes",
                                                  std::to_string(memoryLimitBytes), "--serve"},
                                                 options);
    if (!process) {
        log::notice("extraction", "The reader {} could not be started: {}.", m_helper.string(),
                    std::strerror(process.error()));
        return unexpected(ExtractionError::unreadable("The reader could not be started."));
    }
    return Helper{std::move(*process), 0, {}};
}

std::optional<LiveExtractor::Helper> LiveExtractor::takeIdleHelper() {
    while (true) {
        std::optional<Helper> helper;
        {
            std::lock_guard lock(m_mutex);
            if (m_idle.empty()) {
                return std::nullopt;
            }
            // The one used last is the likeliest to be warm.
            helper = std::move(m_idle.back());
            m_idle.pop_back();
            m_busy += 1;
        }
        // An idle helper has nothing to say; one that closed its end or speaks out of turn is of no use.
        pollfd quiet{helper->process.channel().get(), POLLIN | POLLRDHUP, 0};
        if (::poll(&quiet, 1, 0) == 0) {
            return helper;
        }
        helper.reset(); // killed and reaped
        std::lock_guard lock(m_mutex);
        m_busy -= 1;
    }
}

void LiveExtractor::putBack(Helper helper) {
    std::lock_guard lock(m_mutex);
    m_busy -= 1;
    m_changes += 1;
    m_changed.notify_all();
    if (helper.filesRead < filesPerHelper && m_idle.size() < maximumIdleHelpers) {
        helper.waitingSince = std::chrono::steady_clock::now();
        m_idle.push_back(std::move(helper));
        return;
    }
    // Retired: the helper is killed and reaped as the parameter goes, after the lock.
}

void LiveExtractor::prepare() {
    std::lock_guard lock(m_mutex);
    m_prepared = true;
    m_changes += 1;
    m_changed.notify_all();
}

std::size_t LiveExtractor::waitingHelpers() {
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

std::size_t LiveExtractor::waitingMemoryBytes() {
    std::lock_guard lock(m_mutex);
    std::size_t total = 0;
    for (const auto& helper : m_idle) {
        total += helper.process.residentBytes().value_or(0);
    }
    return total;
}

void LiveExtractor::keep(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (m_prepared && m_idle.empty() && m_busy == 0) {
            lock.unlock();
            auto started = startHelper();
            lock.lock();
            if (!started) {
                m_prepared = false; // no helper can be had; the next file will say so
                continue;
            }
            if (m_idle.size() < maximumIdleHelpers) {
                started->waitingSince = std::chrono::steady_clock::now();
                m_idle.push_back(std::move(*started));
                continue;
            }
            lock.unlock();
            { Helper surplus = std::move(*started); } // not needed after all: stopped off the lock
            lock.lock();
            continue;
        }

        // Those that have waited long enough go, but for one lean helper that stays to take the next file.
        const auto now = std::chrono::steady_clock::now();
        std::vector<Helper> ending;
        bool keptOne = false;
        auto nextLook = std::chrono::steady_clock::time_point::max();
        for (auto it = m_idle.begin(); it != m_idle.end();) {
            const auto restsAt = it->waitingSince + m_restAfter;
            if (restsAt > now) {
                nextLook = std::min(nextLook, restsAt);
                ++it;
                continue;
            }
            // A helper that has read nothing is as small as one gets: ending it would only start another.
            if (!keptOne && (it->filesRead == 0 || it->process.residentBytes().value_or(
                                                       restingMemoryBytes + 1) <= restingMemoryBytes)) {
                keptOne = true;
                ++it;
                continue;
            }
            ending.push_back(std::move(*it));
            it = m_idle.erase(it);
        }
        if (!ending.empty()) {
            lock.unlock();
            ending.clear(); // killed and reaped off the lock
            lock.lock();
            continue; // a prepared extractor may want a fresh helper now
        }
        const auto seen = m_changes;
        auto changed = [&] { return m_changes != seen; };
        if (nextLook == std::chrono::steady_clock::time_point::max()) {
            m_changed.wait(lock, stop, changed);
        } else {
            m_changed.wait_until(lock, stop, nextLook, changed);
        }
    }
}

Expected<ExtractedContent, ExtractionError> LiveExtractor::extract(const OpenedFile& file, FileKind kind,
                                                                   std::stop_token stop) {
    if (kind == FileKind::other) {
        return unexpected(ExtractionError::unsupported(FileKind::other));
    }
    if (stop.stop_requested()) {
        return unexpected(ExtractionError::unreadable("The reading was stopped."));
    }
    auto deadline = Clock::now() + m_timeout;
    const std::optional<int> descriptor = file.descriptor();
    const std::string request = extraction::encodeRequest(file.url(), kind, descriptor.has_value());
    const std::string name = file.url().filename().string();
    // A stop wakes the wait for the helper's reply, which then ends with the helper.
    platform::FileDescriptor stopped;
    if (stop.stop_possible()) {
        stopped.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    const std::stop_callback wake(stop, [fd = stopped.get()] {
        if (fd >= 0) {
            const uint64_t one = 1;
            (void)!::write(fd, &one, sizeof one);
        }
    });

    Helper helper;
    Exchange done;
    while (true) {
        auto idle = takeIdleHelper();
        const bool wasIdle = idle.has_value();
        if (idle) {
            helper = std::move(*idle);
        } else {
            auto started = startHelper();
            if (!started) {
                return unexpected(started.error());
            }
            helper = std::move(*started);
            std::lock_guard lock(m_mutex);
            m_busy += 1;
        }
        done = exchange(helper.process.channel().get(), request, descriptor, deadline, stopped.get());
        if (done.outcome == Exchange::Outcome::gone && wasIdle && !done.requestSent) {
            // It ended while it waited, before this file reached it: not the file's doing.
            helper = Helper{};
            std::lock_guard lock(m_mutex);
            m_busy -= 1;
            continue;
        }
        break;
    }
    // However this ends, the helper counts as busy no more; a good one is put back, others end here.
    auto release = [this] {
        std::lock_guard lock(m_mutex);
        m_busy -= 1;
        m_changes += 1;
        m_changed.notify_all();
    };

    if (done.outcome == Exchange::Outcome::replied) {
        if (auto decoded = extraction::decodeReply(done.reply)) {
            helper.filesRead += 1;
            putBack(std::move(helper));
            return std::move(*decoded);
        }
        done.outcome = Exchange::Outcome::malformed;
    }
    helper.process.channel().reset();
    switch (done.outcome) {
    case Exchange::Outcome::replied:
    case Exchange::Outcome::gone:
        break;
    case Exchange::Outcome::timedOut:
        helper.process.kill();
        release();
        log::notice("extraction", "Reading {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(ExtractionError::timedOut());
    case Exchange::Outcome::stopped:
        helper.process.kill();
        release();
        log::notice("extraction", "Reading {} was abandoned.", name);
        return unexpected(ExtractionError::unreadable("The reading was stopped."));
    case Exchange::Outcome::malformed:
        helper.process.kill();
        release();
        log::notice("extraction", "The reader of {} gave a malformed reply.", name);
        return unexpected(ExtractionError::unreadable("The reader's reply was malformed."));
    case Exchange::Outcome::tooLong:
        helper.process.kill();
        release();
        return unexpected(ExtractionError::unreadable("The reader's reply was too long."));
    }

    // The helper closed its end without a whole reply: it is exiting, or has.
    if (stop.stop_requested()) {
        helper.process.kill();
        release();
        return unexpected(ExtractionError::unreadable("The reading was stopped."));
    }
    auto ending = helper.process.waitUntil(deadline);
    release();
    if (!ending.byItself) {
        log::notice("extraction", "Reading {} took longer than {} ms; stopped.", name, m_timeout.count());
        return unexpected(ExtractionError::timedOut());
    }
    const int status = ending.status;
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
