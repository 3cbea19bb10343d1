// The network of its own that the live runs take: a listener of the machine's on 127.0.0.1 is out of reach
// inside, its port is free to listen on there, and the process is still who it was, with no more rights.
#include "tests/support/PrivateLoopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orrinel::testing {
namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket listening on 127.0.0.1 at the port (any free one for 0), or -1.
int listenOn(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 4) != 0) {
        if (socket >= 0) {
            ::close(socket);
        }
        return -1;
    }
    return socket;
}

uint16_t portOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool connects(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (socket >= 0) {
        ::close(socket);
    }
    return connected;
}

std::string effectiveCapabilities() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("CapEff:")) {
            return line.substr(line.find_first_not_of(" \t", 7));
        }
    }
    return "?";
}

// What a process found after asking for the namespace. Plain bytes, to come back from a child through a pipe.
struct Found {
    bool entered = false;
    char whyNot[512] = {};
    bool reachesMachine = false;
    bool listensOnMachinePort = false;
    bool reachesOwn = false;
    uid_t uid = 0;
    char capabilities[32] = {};
};

// Asks in a child process, since a namespace once entered is not left: as the user given (root drops to it
// first), beside a listener of the machine's at `machinePort`.
Found askInChild(std::optional<uid_t> asUser, uint16_t machinePort, bool switchedOff) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        Found found;
        if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0)) {
            std::snprintf(found.whyNot, sizeof found.whyNot, "cannot become user %u: %s", *asUser,
                          std::strerror(errno));
        } else {
            // As a process started by that user is: a changed identity would leave /proc/self to root.
            ::prctl(PR_SET_DUMPABLE, 1);
            if (switchedOff) {
                ::setenv("ORRINEL_NO_NETWORK_NAMESPACE", "1", 1);
            }
            const PrivateLoopback network = enterPrivateLoopback();
            found.entered = network.entered;
            std::snprintf(found.whyNot, sizeof found.whyNot, "%s", network.whyNot.c_str());
        }
        found.reachesMachine = connects(machinePort);
        const int own = listenOn(machinePort);
        found.listensOnMachinePort = own >= 0;
        found.reachesOwn = own >= 0 && connects(machinePort);
        found.uid = ::getuid();
        std::snprintf(found.capabilities, sizeof found.capabilities, "%s", effectiveCapabilities().c_str());
        const bool written = ::write(pipe[1], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
        ::_exit(written ? 0 : 3);
    }
    ::close(pipe[1]);
    Found found;
    const bool read = ::read(pipe[0], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(read) << "the child ended with " << status;
    return found;
}

TEST(PrivateLoopback, AListenerOfTheMachineIsOutOfReachAndItsPortIsFreeInside) {
    const int machine = listenOn(0);
    ASSERT_GE(machine, 0) << std::strerror(errno);
    const uint16_t port = portOf(machine);
    // A second listener on the machine's network cannot take the port: inside, one can.
    ASSERT_LT(listenOn(port), 0);

    struct Case {
        const char* who;
        std::optional<uid_t> asUser;
    };
    std::vector<Case> cases{{"this user", std::nullopt}};
    // Root makes a network namespace alone; any other user needs a user namespace with it.
    if (::geteuid() == 0) {
        cases.push_back({"an unprivileged user", 65534});
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.who);
        const Found found = askInChild(test.asUser, port, false);
        if (!found.entered) {
            ::close(machine);
            GTEST_SKIP() << "no network namespace can be made here as " << test.who << ": " << found.whyNot;
        }
        EXPECT_FALSE(found.reachesMachine);
        EXPECT_TRUE(found.listensOnMachinePort);
        EXPECT_TRUE(found.reachesOwn);
        EXPECT_EQ(found.uid, test.asUser.value_or(::getuid()));
        // The capabilities a user namespace lends its maker are given up.
        if (found.uid != 0) {
            EXPECT_EQ(std::stoull(found.capabilities, nullptr, 16), 0u) << found.capabilities;
        }
    }
    ::close(machine);
}

TEST(PrivateLoopback, SwitchedOffTheProcessKeepsTheMachinesNetworkAndSaysWhy) {
    const int machine = listenOn(0);
    ASSERT_GE(machine, 0) << std::strerror(errno);
    const Found found = askInChild(std::nullopt, portOf(machine), true);
    ::close(machine);
    EXPECT_FALSE(found.entered);
    EXPECT_STREQ(found.whyNot, "ORRINEL_NO_NETWORK_NAMESPACE is set");
    EXPECT_TRUE(found.reachesMachine);
    EXPECT_FALSE(found.listensOnMachinePort);
}

} // namespace
} // namespace orrinel::testing
