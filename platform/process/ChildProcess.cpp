#include "platform/process/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace orrinel::platform {
namespace {

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Expected<Pipe, int> makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return unexpected(errno);
    }
    return Pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Our environment with the entries set on top, each name once.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> byName;
    std::vector<std::string> order;
    auto add = [&](std::string entry) {
        std::string name = entry.substr(0, entry.find('='));
        if (byName.find(name) == byName.end()) {
            order.push_back(name);
        }
        byName[name] = std::move(entry);
    };
    for (char** at = environ; at && *at; ++at) {
        add(*at);
    }
    for (const auto& entry : overrides) {
        add(entry);
    }
    std::vector<std::string> merged;
    merged.reserve(order.size());
    for (const auto& name : order) {
        merged.push_back(byName[name]);
    }
    return merged;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (auto& s : strings) {
        list.push_back(s.data());
    }
    list.push_back(nullptr);
    return list;
}

// The spawn's file actions, destroyed on every path.
class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

} // namespace

Expected<ChildProcess, int> ChildProcess::spawn(const std::vector<std::string>& arguments) {
    return spawn(arguments, Options{});
}

Expected<ChildProcess, int> ChildProcess::spawn(const std::vector<std::string>& arguments,
                                                const Options& options) {
    if (arguments.empty()) {
        return unexpected(EINVAL);
    }
    ChildProcess child;
    FileActions actions;
    // The child's ends: closed here once the child has its copies.
    FileDescriptor childInput, childOutput, childError;

    auto connect = [&](Stream stream, int target, FileDescriptor& ours, FileDescriptor& theirs,
                       bool childReads) -> int {
        switch (stream) {
        case Stream::inherited:
            return 0;
        case Stream::discarded:
            return ::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null",
                                                      childReads ? O_RDONLY : O_WRONLY, 0);
        case Stream::piped: {
            auto pipe = makePipe();
            if (!pipe) {
                return pipe.error();
            }
            ours = std::move(childReads ? pipe->write : pipe->read);
            theirs = std::move(childReads ? pipe->read : pipe->write);
            return ::posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), target);
        }
        }
        return EINVAL;
    };

    if (options.channel) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return unexpected(errno);
        }
        child.m_input.reset(ends[0]);
        childInput.reset(ends[1]);
        if (int failed = ::posix_spawn_file_actions_adddup2(actions.get(), ends[1], STDIN_FILENO) |
                         ::posix_spawn_file_actions_adddup2(actions.get(), ends[1], STDOUT_FILENO)) {
            return unexpected(failed);
        }
    } else {
        if (int failed = connect(options.input, STDIN_FILENO, child.m_input, childInput, true)) {
            return unexpected(failed);
        }
        if (int failed = connect(options.output, STDOUT_FILENO, child.m_output, childOutput, false)) {
            return unexpected(failed);
        }
    }
    if (int failed = connect(options.error, STDERR_FILENO, child.m_error, childError, false)) {
        return unexpected(failed);
    }

    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv = pointers(argumentCopies);
    std::vector<std::string> environmentCopies;
    std::vector<char*> envp;
    if (!options.environment.empty()) {
        environmentCopies = mergedEnvironment(options.environment);
        envp = pointers(environmentCopies);
    }
    char** environment = options.environment.empty() ? environ : envp.data();
    pid_t pid = -1;
    // glibc's posix_spawn reports a failed exec as its own error, so a missing program never looks like a
    // child that ran and exited.
    int spawned = options.searchPath
                      ? ::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environment)
                      : ::posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environment);
    if (spawned != 0) {
        return unexpected(spawned);
    }
    child.m_pid = pid;
    return child;
}

Expected<ChildProcess, int> ChildProcess::fork(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid < 0) {
        return unexpected(errno);
    }
    if (pid == 0) {
        ::_exit(body());
    }
    ChildProcess child;
    child.m_pid = pid;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_status(std::exchange(other.m_status, std::nullopt)),
      m_input(std::move(other.m_input)), m_output(std::move(other.m_output)),
      m_error(std::move(other.m_error)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        reset();
        m_pid = std::exchange(other.m_pid, -1);
        m_status = std::exchange(other.m_status, std::nullopt);
        m_input = std::move(other.m_input);
        m_output = std::move(other.m_output);
        m_error = std::move(other.m_error);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    reset();
}

void ChildProcess::reset() {
    // Our ends first, so a child blocked on them sees them close as it dies.
    m_input.reset();
    m_output.reset();
    m_error.reset();
    if (m_pid > 0) {
        kill();
    }
    m_status.reset();
}

std::optional<int> ChildProcess::tryWait() {
    if (m_pid > 0) {
        int status = 0;
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = status;
            m_pid = -1;
        } else if (done < 0 && errno == ECHILD) {
            m_status = 0; // reaped elsewhere: nothing more to learn
            m_pid = -1;
        }
    }
    return m_status;
}

int ChildProcess::wait() {
    if (m_pid > 0) {
        int status = 0;
        pid_t done;
        while ((done = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        m_status = done == m_pid ? status : 0;
        m_pid = -1;
    }
    return m_status.value_or(0);
}

ChildProcess::Ending ChildProcess::waitUntil(std::chrono::steady_clock::time_point deadline) {
    // A child that closed its output is nearly always exiting: look again soon, then less and less often.
    auto pause = std::chrono::microseconds(20);
    while (true) {
        if (auto status = tryWait()) {
            return {*status, true};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {kill(), false};
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
}

int ChildProcess::kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
    }
    return wait();
}

std::optional<std::size_t> ChildProcess::residentBytes() const {
    if (m_pid <= 0) {
        return std::nullopt;
    }
    // statm: total program size, then resident pages.
    std::ifstream statm("/proc/" + std::to_string(m_pid) + "/statm");
    std::size_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) {
        return std::nullopt;
    }
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool exitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace orrinel::platform
