/*
 * Checks how two launches settle which one is the primary and how the later one gets the earlier
 * one to reopen. Each test claims a role over a folder of its own, so the instances meet through
 * the socket file inside it and not through shared memory. A claim must come first, since it
 * creates the folder and the socket that requestReopen talks to. The primary answers from the
 * event loop of the test's thread, so a request made while it serves has to run on another thread.
 */
#include "app/shell/SingleInstance.h"

#include "tests/support/TemporaryFolder.h"

#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;

// Asks on a thread of its own while this thread's event loop lets the primary answer.
bool requestWhileServing(const SingleInstance& later, std::chrono::milliseconds timeout = 5s) {
    // requestReopen blocks until it has an answer or its timeout ends. Called on this thread it
    // would keep the event loop from running, and the primary living here could not reply.
    // Capturing the instance by reference is sound because get() below waits for the task to end.
    auto answer = std::async(std::launch::async, [&later, timeout] { return later.requestReopen(timeout); });
    // The 10 s limit lies above the default 5 s request timeout, so a request that runs out of
    // time still ends inside the wait and shows up as a false answer.
    EXPECT_TRUE(
        QTest::qWaitFor([&answer] { return answer.wait_for(0s) == std::future_status::ready; }, 10000));
    return answer.get();
}

// Uses lstat, so a symbolic link is reported as a link and not as what it points to.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// Leaves a bound socket file that nobody listens on, as a crashed instance does.
void leaveStaleSocket(const QString& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // The length must be strictly smaller than the buffer, so at least one zero of the zeroed
    // structure remains as terminator. With a sun_path of 108 bytes, the longest path that passes
    // has 107.
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen is
    // never called, a later connect finds the file but is refused.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(descriptor);
}

TEST(SingleInstanceTest, TheSecondLaunchAsksTheFirstToReopenAndGetsItsAnswer) {
    TemporaryFolder runtime;
    const std::string folder = runtime / "org.orrinelproject.orrinel";
    SingleInstance first(folder);
    SingleInstance second(folder);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&reopened] { ++reopened; });

    // The order of the claims decides the roles: the same call on the same folder gives primary to
    // the first and secondary to the second.
    const auto firstRole = first.claim();
    ASSERT_TRUE(firstRole.hasValue()) << firstRole.error().detail;
    EXPECT_EQ(*firstRole, SingleInstance::Role::primary);
    const auto secondRole = second.claim();
    ASSERT_TRUE(secondRole.hasValue());
    EXPECT_EQ(*secondRole, SingleInstance::Role::secondary);
    EXPECT_EQ(*first.claim(), SingleInstance::Role::primary) << "claiming again changes nothing";

    EXPECT_TRUE(requestWhileServing(second));
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(requestWhileServing(second));
    EXPECT_EQ(reopened, 2);
}

TEST(SingleInstanceTest, OnlyTheUserCanEnterTheFolderOrUseTheSocket) {
    TemporaryFolder runtime;
    const std::string folder = runtime / "org.orrinelproject.orrinel";
    SingleInstance first(folder);
    ASSERT_TRUE(first.claim().hasValue());
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    const mode_t socket = modeOf(first.socketPath().toStdString());
    EXPECT_TRUE(S_ISSOCK(socket));
    // The mask 077 covers the group and other bits, so the owner's bits are left open here.
    EXPECT_EQ(socket & 077, 0u);
}

TEST(SingleInstanceTest, AFolderThatIsALinkOrSomeoneElsesIsRefused) {
    TemporaryFolder runtime;
    // The target is a real folder, so the claim fails because of the link and not because the path
    // leads nowhere.
    const std::string target = runtime.makeFolder("elsewhere");
    const std::string link = runtime / "org.orrinelproject.orrinel";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    SingleInstance instance(link);
    const auto role = instance.claim();
    ASSERT_FALSE(role.hasValue());
    EXPECT_EQ(role.error().kind, SingleInstance::Failure::Kind::unsafeFolder);
}

TEST(SingleInstanceTest, ASocketLeftByACrashedInstanceIsReplacedByTheNextFirstLaunch) {
    TemporaryFolder runtime;
    const std::string folder = runtime / "org.orrinelproject.orrinel";
    {
        // A short-lived claim creates the folder that bind needs. Its destructor takes the socket
        // away again, otherwise bind would fail because the address is in use.
        SingleInstance probe(folder);
        ASSERT_TRUE(probe.claim().hasValue());
    }
    leaveStaleSocket(SingleInstance(folder).socketPath());

    EXPECT_FALSE(SingleInstance(folder).requestReopen(300ms)) << "nobody answers on a stale socket";

    SingleInstance first(folder);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&reopened] { ++reopened; });
    const auto role = first.claim();
    ASSERT_TRUE(role.hasValue()) << role.error().detail;
    EXPECT_EQ(*role, SingleInstance::Role::primary);
    SingleInstance second(folder);
    EXPECT_EQ(*second.claim(), SingleInstance::Role::secondary);
    EXPECT_TRUE(requestWhileServing(second));
    EXPECT_EQ(reopened, 1);
}

TEST(SingleInstanceTest, WhenTheFirstQuitsItsSocketGoesAndTheNextLaunchIsFirst) {
    TemporaryFolder runtime;
    const std::string folder = runtime / "org.orrinelproject.orrinel";
    auto first = std::make_unique<SingleInstance>(folder);
    ASSERT_EQ(*first->claim(), SingleInstance::Role::primary);
    const std::string socket = first->socketPath().toStdString();
    first.reset();
    // A nonzero result from access means that the file is gone as soon as the destructor has run,
    // with no event loop turn in between.
    EXPECT_NE(::access(socket.c_str(), F_OK), 0);

    SingleInstance next(folder);
    EXPECT_EQ(*next.claim(), SingleInstance::Role::primary);
}

TEST(SingleInstanceTest, AnythingButTheReopenRequestIsDroppedWithoutAnAnswer) {
    TemporaryFolder runtime;
    SingleInstance first(runtime / "org.orrinelproject.orrinel");
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&reopened] { ++reopened; });
    ASSERT_EQ(*first.claim(), SingleInstance::Role::primary);

    // The three requests are a different word, a line that starts with reopen but goes on, and 200
    // bytes without a line end.
    for (const QByteArray& request :
         {QByteArray("quit\n"), QByteArray("reopen now\n"), QByteArray(200, 'x')}) {
        SCOPED_TRACE(request.left(20).toStdString());
        QLocalSocket client;
        client.connectToServer(first.socketPath());
        ASSERT_TRUE(
            QTest::qWaitFor([&client] { return client.state() == QLocalSocket::ConnectedState; }, 5000));
        client.write(request);
        // The client does not close the connection itself, so reaching the unconnected state means
        // that the primary dropped it.
        EXPECT_TRUE(
            QTest::qWaitFor([&client] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(client.readAll(), QByteArray());
    }
    EXPECT_EQ(reopened, 0);
}

TEST(SingleInstanceTest, ALaterLaunchWithNobodyListeningGivesUpAtItsDeadline) {
    TemporaryFolder runtime;
    SingleInstance later(runtime / "org.orrinelproject.orrinel");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(later.requestReopen(300ms));
    // The bound is far above the 300 ms deadline, so a slow machine passes while a call that
    // ignores its timeout does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

} // namespace
} // namespace orrinel
