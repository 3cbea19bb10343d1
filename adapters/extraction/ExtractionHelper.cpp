#include "adapters/extraction/ExtractionHelper.h"

#include "adapters/extraction/HelperLimits.h"
#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Numbers.h"
#include "platform/files/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace orrinel::extraction {
namespace {

bool limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit value{soft, hard};
    return ::setrlimit(resource, &value) == 0;
}

int usage() {
    std::fputs("usage: orrinel-extract [--cpu-seconds N] [--memory-bytes N] "
               "(--serve | <pdf|text|image|screenshot|video|other> <file>)\n",
               stderr);
    return 2;
}

// Lets the next file use `budget` seconds of processor time on top of what this process has used so far. The
// hard limit stays where it is: a process may lower it but never raise it again.
void allowProcessorTime(rlim_t budget) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    long long microseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL +
                             usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    auto used = static_cast<rlim_t>((microseconds + 999'999) / 1'000'000); // whole seconds, rounded up
    rlimit current{};
    ::getrlimit(RLIMIT_CPU, &current);
    rlim_t soft = used + budget;
    if (current.rlim_max != RLIM_INFINITY && soft > current.rlim_max) {
        soft = current.rlim_max;
    }
    limit(RLIMIT_CPU, soft, current.rlim_max);
}

// A helper that serves many files outlives the thread that started it, so the parent-death signal (which
// follows the starting thread) cannot serve: a watcher thread ends the helper when the application's process
// is gone. An idle helper also ends when its input closes.
void dieWithParentProcess() {
    pid_t parent = ::getppid();
    int watched = static_cast<int>(::syscall(SYS_pidfd_open, parent, 0));
    if (watched < 0) {
        return;
    }
    if (::getppid() != parent) {
        ::_exit(1);
    }
    std::thread([watched] {
        pollfd gone{watched, POLLIN, 0};
        while (::poll(&gone, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(1);
    }).detach();
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// Points standard input and output at /dev/null.
bool silenceStandardStreams() {
    const platform::FileDescriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    return nothing && ::dup2(nothing.get(), STDIN_FILENO) >= 0 && ::dup2(nothing.get(), STDOUT_FILENO) >= 0;
}

// How long the helper waits for the next request before it gives back the memory of the last ones.
constexpr int trimDelay = 250; // milliseconds

// Whether a request (or the end of the channel) arrives within the time; a failed poll counts as none.
bool requestWithin(int channel, int milliseconds) {
    pollfd waiting{channel, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Reads what arrived on the channel into `received`, and the descriptors that came with it into
// `descriptors`: the number of bytes, 0 at the end, -1 on a failure (errno says which).
ssize_t receive(int channel, std::string& received, std::deque<platform::FileDescriptor>& descriptors) {
    char buffer[16384];
    iovec data{buffer, sizeof buffer};
    // One request brings one descriptor; room for a few shows a sender out of step instead of losing them.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    if (got < 0) {
        return got;
    }
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t at = 0; at < count; ++at) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(part) + at * sizeof(int), sizeof descriptor);
            descriptors.emplace_back(descriptor);
        }
    }
    if (message.msg_flags & MSG_CTRUNC) {
        errno = EPROTO;
        return -1;
    }
    received.append(buffer, static_cast<size_t>(got));
    return got;
}

int serve(const Reader& read, std::optional<int64_t> cpuBudget) {
    dieWithParentProcess();
    // The requests and replies keep a descriptor of their own: a library that prints on standard output must
    // not break into a reply.
    const platform::FileDescriptor channel(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!channel || !silenceStandardStreams()) {
        return 1;
    }

    std::string received;
    std::deque<platform::FileDescriptor> descriptors;
    bool trimmed = true;
    while (true) {
        Frame request = readFrame(received, maximumRequestBytes);
        if (request.status == Frame::Status::incomplete) {
            if (!trimmed && received.empty() && !requestWithin(channel.get(), trimDelay)) {
                // What the last files needed goes back to the system once the helper waits. Not after every
                // file: in a burst the next one would fault the same pages in again.
                ::malloc_trim(0);
                trimmed = true;
            }
            ssize_t got = receive(channel.get(), received, descriptors);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got == 0 && received.empty()) {
                return 0; // the application is done with this helper
            }
            if (got <= 0) {
                return 1;
            }
            continue;
        }
        if (request.status != Frame::Status::complete) {
            return 2;
        }
        auto decoded = decodeRequest(request.body);
        received.erase(0, request.size);
        // Exactly the file that was sent comes with a request that says so, and nothing with one that does
        // not.
        if (!decoded || descriptors.size() != (decoded->withDescriptor ? 1u : 0u)) {
            return 2;
        }
        std::optional<OpenedFile> file;
        if (decoded->withDescriptor) {
            const int descriptor = descriptors.front().get();
            auto keeper = std::make_shared<const platform::FileDescriptor>(std::move(descriptors.front()));
            descriptors.pop_front();
            file.emplace(decoded->file, descriptor, std::move(keeper));
        } else {
            file.emplace(decoded->file);
        }
        if (cpuBudget) {
            allowProcessorTime(static_cast<rlim_t>(*cpuBudget));
        }
        const std::string reply = frame(encodeReply(read(*file, decoded->kind)));
        file.reset(); // closed before the reply: once the application has its answer, no helper holds the
                      // file
        if (!writeAll(channel.get(), reply)) {
            return 1;
        }
        trimmed = false;
    }
}

} // namespace

int runExtractionHelper(int argc, char** argv, const Reader& read) {
    forbidCoreDumps();
    const auto options = readHelperOptions(argc, argv, {"--serve"});
    if (!options) {
        return usage();
    }
    const int at = options->next;
    if (options->flags.contains("--serve")) {
        return argc == at ? serve(read, options->cpuSeconds) : usage();
    }

    // One file: the process ends with it, so the limit and the parent-death signal are simple.
    if (!endWithParentThread()) {
        return 1;
    }
    if (options->cpuSeconds) {
        limitProcessorTime(*options->cpuSeconds);
    }
    if (argc - at != 2) {
        return usage();
    }
    auto kind = FileKind::fromRawValue(argv[at]);
    if (!kind) {
        std::fprintf(stderr, "orrinel-extract: unknown kind %s\n", argv[at]);
        return 2;
    }
    std::string reply = encodeReply(read(OpenedFile(argv[at + 1]), *kind));
    if (std::fwrite(reply.data(), 1, reply.size(), stdout) != reply.size() || std::fflush(stdout) != 0) {
        return 1;
    }
    return 0;
}

} // namespace orrinel::extraction
