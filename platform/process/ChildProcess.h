#pragma once

#include "core/foundation/Expected.h"
#include "platform/files/FileDescriptor.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrinel::platform {

// One child process and our ends of its standard streams. It is reaped exactly once: by `wait`, by
// `tryWait` once it has ended, or by `kill`; a child still unreaped when its owner goes is killed and reaped
// then, so that no path leaves a zombie or a stray process, and the descriptors close with it.
class ChildProcess {
public:
    // Where one of the child's standard streams goes.
    enum class Stream : uint8_t {
        inherited, // shares ours
        discarded, // /dev/null
        piped,     // a pipe whose other end we keep
    };

    struct Options {
        Stream input = Stream::inherited;
        Stream output = Stream::inherited;
        Stream error = Stream::inherited;
        // Standard input and output both on one end of a socket pair, our end in `channel()`; `input` and
        // `output` are then ignored. A socket lets us write with MSG_NOSIGNAL and see the child hang up.
        bool channel = false;
        // A program named without a slash is looked for along PATH.
        bool searchPath = false;
        // "NAME=value" entries set on top of our own environment.
        std::vector<std::string> environment;
    };

    // Starts `arguments[0]` with the arguments; the error is the errno value of what failed. A program that
    // cannot be executed fails here, not as an exit status.
    static Expected<ChildProcess, int> spawn(const std::vector<std::string>& arguments,
                                             const Options& options);
    static Expected<ChildProcess, int> spawn(const std::vector<std::string>& arguments);

    // Runs `body` in a forked copy of this process, which then ends with its result without running our
    // exit handlers. Only a copy of a process whose other threads hold no lock the body needs is sound, so
    // this is for tests that stand in for a whole application.
    static Expected<ChildProcess, int> fork(const std::function<int()>& body);

    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The process id while the child is unreaped; -1 after.
    pid_t pid() const { return m_pid; }
    bool isRunning() const { return m_pid > 0; }

    // Our ends of its streams, open when they were piped.
    FileDescriptor& input() { return m_input; }
    FileDescriptor& output() { return m_output; }
    FileDescriptor& error() { return m_error; }
    FileDescriptor& channel() { return m_input; }

    // The wait status (as for WIFEXITED and the like) once the child has ended, without waiting; none while
    // it runs. Once reaped, every call gives the same status.
    std::optional<int> tryWait();
    // Waits for the child to end and gives its wait status.
    int wait();
    // Waits until the deadline; a child still running then is killed. The status, and whether it ended by
    // itself.
    struct Ending {
        int status = 0;
        bool byItself = false;
    };
    Ending waitUntil(std::chrono::steady_clock::time_point deadline);
    // Kills the child (if it still runs) and reaps it; the wait status.
    int kill();

    // The memory the running child holds resident, in bytes; none once it is reaped or unreadable.
    std::optional<std::size_t> residentBytes() const;

private:
    void reset();

    pid_t m_pid = -1;
    std::optional<int> m_status;
    FileDescriptor m_input;
    FileDescriptor m_output;
    FileDescriptor m_error;
};

// True when the wait status says the child exited with status 0.
bool exitedCleanly(int status);

} // namespace orrinel::platform
