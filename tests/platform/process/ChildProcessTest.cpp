#include "platform/process/ChildProcess.h"

#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrinel::platform {
namespace {

using namespace std::chrono_literals;
using Stream = ChildProcess::Stream;

using testing::childProcesses;

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

std::string readAll(FileDescriptor& fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

ChildProcess::Options piped(Stream input, Stream output) {
    ChildProcess::Options options;
    options.input = input;
    options.output = output;
    return options;
}

TEST(ChildProcess, ReportsHowTheChildEnded) {
    struct Case {
        const char* script;
        bool exited;
        int code; // exit status or signal
    };
    const Case cases[] = {
        {"exit 0", true, 0},
        {"exit 3", true, 3},
        {"kill -TERM $$", false, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto child = ChildProcess::spawn({"/bin/sh", "-c", c.script});
        ASSERT_TRUE(child);
        EXPECT_GT(child->pid(), 0);
        int status = child->wait();
        EXPECT_FALSE(child->isRunning());
        EXPECT_EQ(child->pid(), -1);
        ASSERT_EQ(WIFEXITED(status), c.exited);
        EXPECT_EQ(c.exited ? WEXITSTATUS(status) : WTERMSIG(status), c.code);
        EXPECT_EQ(exitedCleanly(status), c.exited && c.code == 0);
        EXPECT_EQ(child->tryWait(), status) << "a reaped child keeps its status";
    }
    EXPECT_TRUE(childProcesses().empty());
}

TEST(ChildProcess, TalksThroughPipesAndAChannel) {
    auto echo = ChildProcess::spawn({"/bin/sh", "-c", "echo out; echo err >&2"}, [] {
        auto options = piped(Stream::discarded, Stream::piped);
        options.error = Stream::piped;
        return options;
    }());
    ASSERT_TRUE(echo);
    EXPECT_FALSE(echo->input().isOpen());
    EXPECT_EQ(readAll(echo->output()), "out\n");
    EXPECT_EQ(readAll(echo->error()), "err\n");
    EXPECT_TRUE(exitedCleanly(echo->wait()));

    auto cat = ChildProcess::spawn({"/bin/cat"}, piped(Stream::piped, Stream::piped));
    ASSERT_TRUE(cat);
    ASSERT_EQ(::write(cat->input().get(), "hello", 5), 5);
    cat->input().reset(); // its end of input: cat finishes
    EXPECT_EQ(readAll(cat->output()), "hello");
    EXPECT_TRUE(exitedCleanly(cat->wait()));

    ChildProcess::Options options;
    options.channel = true;
    auto channelled = ChildProcess::spawn({"/bin/cat"}, options);
    ASSERT_TRUE(channelled);
    ASSERT_TRUE(channelled->channel().isOpen());
    ASSERT_EQ(::send(channelled->channel().get(), "ping", 4, MSG_NOSIGNAL), 4);
    char reply[4] = {};
    ASSERT_EQ(::recv(channelled->channel().get(), reply, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(reply, 4), "ping");
}

TEST(ChildProcess, SetsEnvironmentEntriesOnTopOfOurs) {
    ::setenv("ORRINEL_KEPT", "ours", 1);
    ::setenv("ORRINEL_REPLACED", "old", 1);
    auto options = piped(Stream::inherited, Stream::piped);
    options.environment = {"ORRINEL_REPLACED=new", "ORRINEL_ADDED=added"};
    auto child = ChildProcess::spawn({"/bin/sh", "-c", "echo $ORRINEL_KEPT $ORRINEL_REPLACED $ORRINEL_ADDED"},
                                     options);
    ASSERT_TRUE(child);
    EXPECT_EQ(readAll(child->output()), "ours new added\n");
    ::unsetenv("ORRINEL_KEPT");
    ::unsetenv("ORRINEL_REPLACED");
}

TEST(ChildProcess, AProgramThatCannotRunFailsToSpawn) {
    auto missing = ChildProcess::spawn({"/nonexistent/program"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_FALSE(ChildProcess::spawn({}));

    auto options = piped(Stream::inherited, Stream::piped);
    options.searchPath = true;
    auto found = ChildProcess::spawn({"sh", "-c", "echo found"}, options);
    ASSERT_TRUE(found);
    EXPECT_EQ(readAll(found->output()), "found\n");
    EXPECT_TRUE(exitedCleanly(found->wait()));
    EXPECT_FALSE(ChildProcess::spawn({"orrinel-no-such-program"}, options));
    EXPECT_TRUE(childProcesses().empty());
}

TEST(ChildProcess, NoPathLeavesAProcessOrADescriptorBehind) {
    const auto descriptorsBefore = openDescriptors();
    {
        auto options = piped(Stream::piped, Stream::piped);
        options.error = Stream::piped;
        auto sleeper = ChildProcess::spawn({"/bin/sleep", "30"}, options);
        ASSERT_TRUE(sleeper);
        pid_t pid = sleeper->pid();
        EXPECT_EQ(childProcesses(), std::set<pid_t>{pid});

        // Moving hands the child on; the moved-from owner no longer has it.
        ChildProcess owner = std::move(*sleeper);
        EXPECT_EQ(sleeper->pid(), -1);
        EXPECT_FALSE(sleeper->input().isOpen());
        EXPECT_EQ(owner.pid(), pid);
        EXPECT_TRUE(owner.output().isOpen());

        ChildProcess replaced = std::move(owner);
        auto other = ChildProcess::spawn({"/bin/sleep", "30"});
        ASSERT_TRUE(other);
        replaced = std::move(*other); // the sleeper it held is killed and reaped
        EXPECT_EQ(childProcesses(), std::set<pid_t>{replaced.pid()});
    } // the second sleeper goes with its owner
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_EQ(openDescriptors(), descriptorsBefore);

    auto failed = ChildProcess::spawn({"/nonexistent"}, piped(Stream::piped, Stream::piped));
    ASSERT_FALSE(failed);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST(ChildProcess, WaitingUntilADeadlineKillsAChildThatRunsOn) {
    auto quick = ChildProcess::spawn({"/bin/sh", "-c", "exit 4"});
    ASSERT_TRUE(quick);
    auto ended = quick->waitUntil(std::chrono::steady_clock::now() + 10s);
    EXPECT_TRUE(ended.byItself);
    EXPECT_EQ(WEXITSTATUS(ended.status), 4);

    auto slow = ChildProcess::spawn({"/bin/sleep", "30"});
    ASSERT_TRUE(slow);
    auto started = std::chrono::steady_clock::now();
    auto stopped = slow->waitUntil(started + 200ms);
    EXPECT_FALSE(stopped.byItself);
    ASSERT_TRUE(WIFSIGNALED(stopped.status));
    EXPECT_EQ(WTERMSIG(stopped.status), SIGKILL);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(childProcesses().empty());
}

TEST(ChildProcess, AForkedBodyEndsWithItsResult) {
    auto child = ChildProcess::fork([] { return 7; });
    ASSERT_TRUE(child);
    int status = child->wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace
} // namespace orrinel::platform
