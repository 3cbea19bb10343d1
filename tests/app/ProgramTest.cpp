#include "core/model/Orrinel.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

namespace orrinel {
namespace {

using testing::TemporaryFolder;

// Runs the built program on the offscreen platform with private runtime, configuration and data folders.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "program-test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            m_core = std::make_unique<QCoreApplication>(argc, argv);
        }
    }

    std::unique_ptr<QProcess> launch(const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_home.makeFolder("runtime")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(m_home.makeFolder("config")));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(m_home.makeFolder("data")));
        environment.insert("TZ", "UTC");
        process->setProcessEnvironment(environment);
        process->start(ORRINEL_PROGRAM, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    std::string socketPath(std::string_view name = "instance") const {
        return m_home / ("runtime/" + std::string(Orrinel::bundleIdentifier) + "/" + std::string(name));
    }

    // The first launch is ready once something accepts connections on its socket.
    bool waitUntilListening() const {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QLocalSocket probe;
            probe.connectToServer(QString::fromStdString(socketPath()));
            if (probe.waitForConnected(200)) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    static void stop(QProcess& process, int signal) {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        EXPECT_TRUE(process.waitForFinished(20000));
    }

    TemporaryFolder m_home;
    std::unique_ptr<QCoreApplication> m_core;
};

TEST_F(ProgramTest, ASecondLaunchAsksTheFirstToReopenItsMainWindowAndExits) {
    const auto first = launch();
    ASSERT_TRUE(waitUntilListening());

    const auto second = launch();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_FALSE(first->waitForFinished(300)) << "the first keeps running";

    stop(*first, SIGTERM);
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << "SIGTERM is a normal quit";
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(socketPath())) << "a normal quit takes its socket along";
    if (!platform::journalIsAvailable()) {
        EXPECT_NE(first->readAllStandardError().indexOf("reopen requested by another launch"), -1);
    }
}

TEST_F(ProgramTest, ALaunchAfterACrashTakesOverTheLeftSocketAndAnswersTheNextOne) {
    const auto crashed = launch();
    ASSERT_TRUE(waitUntilListening());
    stop(*crashed, SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(socketPath())) << "the crash leaves its socket behind";

    const auto first = launch();
    ASSERT_TRUE(waitUntilListening());

    const auto second = launch();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_FALSE(first->waitForFinished(300));
    stop(*first, SIGTERM);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(ProgramTest, AnUnsafeRuntimeFolderStopsTheLaunchInsteadOfRunningUnguarded) {
    const std::string elsewhere = m_home.makeFolder("elsewhere");
    m_home.makeFolder("runtime");
    std::filesystem::create_directory_symlink(elsewhere,
                                              m_home / ("runtime/" + std::string(Orrinel::bundleIdentifier)));
    const auto launched = launch();
    ASSERT_TRUE(launched->waitForFinished(20000));
    EXPECT_EQ(launched->exitCode(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(ProgramTest, OnlyTheUITestModeOpensTheProbe) {
    const auto live = launch();
    ASSERT_TRUE(waitUntilListening());
    EXPECT_FALSE(std::filesystem::exists(socketPath("uitest-probe")));
    stop(*live, SIGTERM);

    const auto uiTest = launch({"-OrrinelUITestMode"});
    ASSERT_TRUE(waitUntilListening());
    // The probe opens once the windows are composed, a moment after the instance socket.
    QLocalSocket probe;
    const QDeadlineTimer deadline(20000);
    for (;;) {
        probe.connectToServer(QString::fromStdString(socketPath("uitest-probe")));
        if (probe.waitForConnected(200) || deadline.hasExpired()) {
            break;
        }
        probe.abort();
        QThread::msleep(50);
    }
    ASSERT_EQ(probe.state(), QLocalSocket::ConnectedState);
    probe.write("{\"op\":\"tray\"}\n");
    QByteArray answer;
    while (!answer.contains('\n') && probe.waitForReadyRead(5000)) {
        answer += probe.readAll();
    }
    EXPECT_TRUE(answer.startsWith("{\"ok\":true,")) << answer.toStdString();
    stop(*uiTest, SIGTERM);
    EXPECT_EQ(uiTest->exitCode(), 0);
}

} // namespace
} // namespace orrinel
