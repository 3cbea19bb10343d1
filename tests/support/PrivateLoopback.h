#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrinel::testing {

// Where a process that starts servers on the model servers' usual loopback ports finds itself: in a network
// namespace of its own, whose loopback nobody else listens on, or on the machine's, with the reason.
struct PrivateLoopback {
    bool entered = false;
    std::string whyNot;
};

namespace privateloopback {

inline std::string failure(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

inline bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    errno = error;
    return written;
}

inline std::string bringLoopbackUp() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return failure("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (::ioctl(socket, SIOCGIFFLAGS, &request) != 0) {
        error = failure("reading the flags of lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(socket, SIOCSIFFLAGS, &request) != 0) {
            error = failure("bringing lo up");
        }
    }
    ::close(socket);
    return error;
}

// One way of making the namespace; empty when it worked. A step failing half-way leaves the process with no
// usable network, which is why each way is tried in a child first.
inline std::string enter(bool withUserNamespace) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (!withUserNamespace) {
        return ::unshare(CLONE_NEWNET) == 0 ? bringLoopbackUp() : failure("unshare(CLONE_NEWNET)");
    }
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return failure("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    }
    // Mapped to themselves, the user and group own the same files inside as outside.
    if (!writeFile("/proc/self/setgroups", "deny")) {
        return failure("writing /proc/self/setgroups");
    }
    if (!writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n")) {
        return failure("writing /proc/self/uid_map");
    }
    if (!writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n")) {
        return failure("writing /proc/self/gid_map");
    }
    if (std::string error = bringLoopbackUp(); !error.empty()) {
        return error;
    }
    if (uid != 0) {
        // The namespace's maker holds every capability in it, over the user's own files too: a test would no
        // longer see a file it made unreadable as unreadable.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capset, &header, none) != 0) {
            return failure("giving up the capabilities");
        }
    }
    return {};
}

// Tries `enter` in a child, which ends with it, and says how it went.
inline std::string tryInChild(bool withUserNamespace) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return failure("pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return failure("fork");
    }
    if (child == 0) {
        const std::string error = enter(withUserNamespace);
        const std::string said = error.empty() ? "ok" : error;
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (said.empty()) {
        return "the trial in a child process said nothing";
    }
    return said == "ok" ? std::string() : said;
}

} // namespace privateloopback

// Switches this process to a fresh network namespace with only its loopback interface, up, so that the
// servers it and its children start on 127.0.0.1 meet no one else's and no one else's meet them. As root a
// network namespace alone does; otherwise a user namespace comes with it, mapping the user to itself, and the
// process gives up the capabilities that namespace lends it, so that it can do no more than before. Call
// first thing in main: a user namespace can only be made by a process with one thread. Setting
// ORRINEL_NO_NETWORK_NAMESPACE keeps the machine's network, to try what a machine without namespaces does.
inline PrivateLoopback enterPrivateLoopback() {
    if (const char* off = std::getenv("ORRINEL_NO_NETWORK_NAMESPACE"); off && *off) {
        return {false, "ORRINEL_NO_NETWORK_NAMESPACE is set"};
    }
    std::string whyNot;
    for (const bool withUserNamespace : {false, true}) {
        if (!withUserNamespace && ::geteuid() != 0) {
            continue;
        }
        const std::string tried = privateloopback::tryInChild(withUserNamespace);
        if (tried.empty()) {
            // It worked in the child, so it works here; should it not, nothing can be listened on or reached
            // and the runs fail loudly rather than skip.
            const std::string error = privateloopback::enter(withUserNamespace);
            return {error.empty(), error};
        }
        whyNot += (whyNot.empty() ? "" : "; ") + tried;
    }
    return {false, whyNot};
}

} // namespace orrinel::testing
