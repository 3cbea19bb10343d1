#include "platform/signals/SignalPipe.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

namespace orrinel::platform {
namespace {

bool readable(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

sighandler_t currentHandler(int signalNumber) {
    struct sigaction now {};
    ::sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalPipeTest, ADeliveredTerminationBecomesABytePendingOnThePipeInsteadOfEndingTheProcess) {
    auto pipe = SignalPipe::install(SIGTERM);
    ASSERT_TRUE(pipe.hasValue()) << pipe.error().message();
    EXPECT_FALSE(readable((*pipe)->readDescriptor()));

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);

    EXPECT_TRUE(readable((*pipe)->readDescriptor()));
    EXPECT_EQ((*pipe)->drain(), 2);
    EXPECT_FALSE(readable((*pipe)->readDescriptor()));
    EXPECT_EQ((*pipe)->drain(), 0);
}

TEST(SignalPipeTest, DestroyingThePipePutsBackThePreviousHandlingAndFreesTheSignal) {
    ASSERT_EQ(currentHandler(SIGUSR1), SIG_DFL);
    ::signal(SIGUSR1, SIG_IGN);
    {
        auto pipe = SignalPipe::install(SIGUSR1);
        ASSERT_TRUE(pipe.hasValue());
        EXPECT_NE(currentHandler(SIGUSR1), SIG_IGN);

        auto second = SignalPipe::install(SIGUSR1);
        ASSERT_FALSE(second.hasValue());
        EXPECT_EQ(second.error(), std::errc::device_or_resource_busy);
    }
    EXPECT_EQ(currentHandler(SIGUSR1), SIG_IGN);
    EXPECT_TRUE(SignalPipe::install(SIGUSR1).hasValue());
    ::signal(SIGUSR1, SIG_DFL);
}

TEST(SignalPipeTest, SignalsThatCannotBeCaughtAreRefused) {
    for (const int signalNumber : {0, SIGKILL, SIGSTOP, NSIG}) {
        SCOPED_TRACE(signalNumber);
        auto pipe = SignalPipe::install(signalNumber);
        ASSERT_FALSE(pipe.hasValue());
        EXPECT_EQ(pipe.error(), std::errc::invalid_argument);
    }
}

} // namespace
} // namespace orrinel::platform
