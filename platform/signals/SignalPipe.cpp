#include "platform/signals/SignalPipe.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

// The handler may read only lock-free atomics; one write end per signal number.
struct WriteEnd {
    std::atomic<int> descriptor{-1};
};
std::array<WriteEnd, NSIG> s_writeEnds;

static_assert(std::atomic<int>::is_always_lock_free);

void handleSignal(int signalNumber) {
    const int savedErrno = errno;
    if (signalNumber > 0 && signalNumber < NSIG) {
        if (const int end = s_writeEnds[static_cast<std::size_t>(signalNumber)].descriptor.load(); end >= 0) {
            const char byte = 1;
            // A full pipe already holds a delivery the loop has yet to see; dropping this byte loses nothing.
            [[maybe_unused]] const ssize_t written = ::write(end, &byte, 1);
        }
    }
    errno = savedErrno;
}

} // namespace

Expected<std::unique_ptr<SignalPipe>, std::error_code> SignalPipe::install(int signalNumber) {
    if (signalNumber <= 0 || signalNumber >= NSIG || signalNumber == SIGKILL || signalNumber == SIGSTOP) {
        return unexpected(std::error_code(EINVAL, std::system_category()));
    }
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    FileDescriptor read(ends[0]);
    FileDescriptor write(ends[1]);
    int expected = -1;
    if (!s_writeEnds[static_cast<std::size_t>(signalNumber)].descriptor.compare_exchange_strong(
            expected, write.get())) {
        return unexpected(std::error_code(EBUSY, std::system_category()));
    }
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls, so that no other code of the program sees EINTR because of us.
    action.sa_flags = SA_RESTART;
    struct sigaction previous {};
    if (::sigaction(signalNumber, &action, &previous) != 0) {
        const int failure = errno;
        s_writeEnds[static_cast<std::size_t>(signalNumber)].descriptor.store(-1);
        return unexpected(std::error_code(failure, std::system_category()));
    }
    return std::unique_ptr<SignalPipe>(
        new SignalPipe(signalNumber, std::move(read), std::move(write), previous));
}

SignalPipe::SignalPipe(int signalNumber, FileDescriptor read, FileDescriptor write, struct sigaction previous)
    : m_signal(signalNumber), m_read(std::move(read)), m_write(std::move(write)), m_previous(previous) {}

SignalPipe::~SignalPipe() {
    ::sigaction(m_signal, &m_previous, nullptr);
    s_writeEnds[static_cast<std::size_t>(m_signal)].descriptor.store(-1);
}

int SignalPipe::drain() {
    int count = 0;
    std::array<char, 64> buffer{};
    for (;;) {
        const ssize_t got = ::read(m_read.get(), buffer.data(), buffer.size());
        if (got > 0) {
            count += static_cast<int>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return count;
    }
}

} // namespace orrinel::platform
