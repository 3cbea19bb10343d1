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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return launch(arguments, environment);
    }

    std::unique_ptr<QProcess> launch(const QStringList& arguments, QProcessEnvironment environment) {
        auto process = std::make_unique<QProcess>();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_home.makeFolder("runtime")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(m_home.makeFolder("config")));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(m_home.makeFolder("data")));
        environment.insert("TZ", "UTC");
        process->setProcessEnvironment(environment);
        process->start(ORRINEL_PROGRAM, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // A socket in the real instance's place, or with `uiTest` in the UI-test mode's own place.
    std::string socketPath(std::string_view name = "instance", bool uiTest = false) const {
        return m_home / ("runtime/" + std::string(Orrinel::bundleIdentifier) + (uiTest ? ".uitest" : "") +
                         "/" + std::string(name));
    }

    // The first launch is ready once something accepts connections on its socket.
    bool waitUntilListening(bool uiTest = false) const {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QLocalSocket probe;
            probe.connectToServer(QString::fromStdString(socketPath("instance", uiTest)));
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

// One request to the UI-test probe in the UI-test mode's place, retried while the program is still composing
// its windows (the probe opens a moment after the instance socket); the answer line, empty when none came.
QByteArray askProbe(const std::string& socket, const QByteArray& request) {
    QLocalSocket probe;
    const QDeadlineTimer deadline(20000);
    for (;;) {
        probe.connectToServer(QString::fromStdString(socket));
        if (probe.waitForConnected(200) || deadline.hasExpired()) {
            break;
        }
        probe.abort();
        QThread::msleep(50);
    }
    if (probe.state() != QLocalSocket::ConnectedState) {
        return {};
    }
    probe.write(request + "\n");
    QByteArray answer;
    while (!answer.contains('\n') && probe.waitForReadyRead(5000)) {
        answer += probe.readAll();
    }
    return answer;
}

TEST_F(ProgramTest, OnlyTheUITestModeOpensTheProbe) {
    const auto live = launch();
    ASSERT_TRUE(waitUntilListening());
    EXPECT_FALSE(std::filesystem::exists(socketPath("uitest-probe")));
    EXPECT_FALSE(std::filesystem::exists(socketPath("uitest-probe", true)));
    stop(*live, SIGTERM);

    const auto uiTest = launch({"-OrrinelUITestMode"});
    ASSERT_TRUE(waitUntilListening(true));
    const QByteArray answer = askProbe(socketPath("uitest-probe", true), R"({"op":"tray"})");
    EXPECT_TRUE(answer.startsWith("{\"ok\":true,")) << answer.toStdString();
    stop(*uiTest, SIGTERM);
    EXPECT_EQ(uiTest->exitCode(), 0);
}

// The UI-test mode runs over made-up files and the real program over real ones: neither launch reaches the
// other's instance, whichever runs first, so both stay up side by side. A second launch of either kind still
// goes to the instance of its own kind and exits.
TEST_F(ProgramTest, TheUITestModeAndTheRealProgramRunSideBySide) {
    for (const bool liveFirst : {true, false}) {
        SCOPED_TRACE(liveFirst ? "the real program first" : "the UI-test mode first");
        const QStringList firstArguments = liveFirst ? QStringList{} : QStringList{"-OrrinelUITestMode"};
        const QStringList otherArguments = liveFirst ? QStringList{"-OrrinelUITestMode"} : QStringList{};
        const auto first = launch(firstArguments);
        ASSERT_TRUE(waitUntilListening(!liveFirst));
        const auto other = launch(otherArguments);
        ASSERT_TRUE(waitUntilListening(liveFirst));
        EXPECT_FALSE(other->waitForFinished(300)) << "the second kind exited: it reached the first instead";
        EXPECT_FALSE(first->waitForFinished(0));
        // The UI-test instance shows its own scenario's watched folder, not the real program's empty list.
        const QByteArray windows = askProbe(socketPath("uitest-probe", true), R"({"op":"windows"})");
        EXPECT_TRUE(windows.startsWith("{\"ok\":true,")) << windows.toStdString();
        EXPECT_NE(windows.indexOf("\"folder-name-0\""), -1) << windows.toStdString();

        for (const QStringList& again : {firstArguments, otherArguments}) {
            const auto repeated = launch(again);
            ASSERT_TRUE(repeated->waitForFinished(20000));
            EXPECT_EQ(repeated->exitCode(), 0) << repeated->readAllStandardError().toStdString();
        }
        EXPECT_FALSE(first->waitForFinished(0));
        EXPECT_FALSE(other->waitForFinished(0));
        stop(*other, SIGTERM);
        EXPECT_EQ(other->exitCode(), 0);
        stop(*first, SIGTERM);
        EXPECT_EQ(first->exitCode(), 0);
    }
}

// Started where no desktop session can show a window (over SSH, no display named, or one that cannot be
// reached): one line in the session's language and status 1, not Qt's plugin message and a core dump.
TEST_F(ProgramTest, WithoutADesktopSessionItSaysSoInOneLineAndExitsWithOne) {
    struct Case {
        const char* display;
        const char* locale;
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "C", "Orrinel needs a desktop session"},
                          Case{nullptr, "fr_FR.UTF-8", "Orrinel a besoin d’une session de bureau"},
                          Case{":9797", "de_DE.UTF-8", "Orrinel braucht eine Desktop-Sitzung"}}) {
        SCOPED_TRACE(std::string(c.display ? c.display : "no display") + ", " + c.locale);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            environment.remove(name);
        }
        if (c.display) {
            environment.insert("DISPLAY", c.display);
        }
        environment.insert("LANG", c.locale);
        const auto launched = launch({}, environment);
        ASSERT_TRUE(launched->waitForFinished(20000));
        EXPECT_EQ(launched->exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(launched->exitCode(), 1);
        const QString error = QString::fromUtf8(launched->readAllStandardError());
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.expected))) << error.toStdString();
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        EXPECT_FALSE(std::filesystem::exists(socketPath())) << "nothing was claimed";
    }
}

} // namespace
} // namespace orrinel
