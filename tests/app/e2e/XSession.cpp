#include "XSession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace orrinel::testing {
namespace {

constexpr int startLimitMs = 15000;
constexpr int trayAttemptMs = 3000;
constexpr int managerAttemptMs = 8000;
// The screen of a small laptop: room for the main window beside the tray.
const QString screenSize = QStringLiteral("1280x800x24");

} // namespace

bool XSession::serverInstalled() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

std::optional<std::string> XSession::missingTool() {
    for (const char* tool : {"Xvfb", "dbus-daemon", "openbox", "trayer", "xdotool", "import", "xprop"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return tool;
        }
    }
    return std::nullopt;
}

XSession::~XSession() {
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process) {
        (*process)->terminate();
        if (!(*process)->waitForFinished(3000)) {
            (*process)->kill();
            (*process)->waitForFinished(3000);
        }
    }
}

std::unique_ptr<QProcess> XSession::launch(const QString& program, const QStringList& arguments,
                                           const std::string& log) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setStandardErrorFile(QString::fromStdString(log));
    process->start(program, arguments);
    return process;
}

std::optional<std::string> XSession::start(const std::string& logFolder) {
    // -displayfd: the server takes the first free display number and writes it to its standard output.
    auto server = launch("Xvfb", {"-displayfd", "1", "-screen", "0", screenSize, "-nolisten", "tcp"},
                         logFolder + "/xvfb.log");
    if (!server->waitForStarted(startLimitMs)) {
        return "Xvfb did not start: " + server->errorString().toStdString();
    }
    QByteArray number;
    const QDeadlineTimer deadline(startLimitMs);
    while (!number.contains('\n') && !deadline.hasExpired() && server->state() != QProcess::NotRunning) {
        server->waitForReadyRead(100);
        number += server->readAllStandardOutput();
    }
    m_processes.push_back(std::move(server));
    if (!number.contains('\n')) {
        return "Xvfb named no display (see " + logFolder + "/xvfb.log)";
    }
    m_display = ":" + QString::fromLatin1(number.trimmed());

    // A message bus of the run's own, as dbus-run-session gives one: no tray watcher or desktop service of a
    // developer's session reaches the program.
    auto bus = launch("dbus-daemon", {"--session", "--nofork", "--print-address=1"}, logFolder + "/dbus.log");
    QByteArray address;
    const QDeadlineTimer busDeadline(startLimitMs);
    while (!address.contains('\n') && !busDeadline.hasExpired() && bus->state() != QProcess::NotRunning) {
        bus->waitForReadyRead(100);
        address += bus->readAllStandardOutput();
    }
    m_processes.push_back(std::move(bus));
    if (!address.contains('\n')) {
        return "dbus-daemon gave no address (see " + logFolder + "/dbus.log)";
    }
    m_busAddress = QString::fromLatin1(address.trimmed());

    // A window manager announces itself on the root window. On a loaded machine openbox once had not done so
    // after fifteen seconds, with nothing in its log: one not announced within a while is started again.
    for (int attempt = 0;; ++attempt) {
        auto manager = launch("openbox", {"--sm-disable"}, logFolder + "/openbox.log");
        if (waitUntil("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, managerAttemptMs, "window id")) {
            m_processes.push_back(std::move(manager));
            break;
        }
        manager->kill();
        manager->waitForFinished(3000);
        if (attempt == 2) {
            return "openbox did not take the display " + m_display.toStdString();
        }
    }
    // A light panel along the top edge at the right, as many desktops place it; of a fixed width, so that it
    // shows (and owns the tray) before any icon arrives. A window manager still starting up now and then
    // loses the panel's first mapping: a panel not shown within a moment is started again.
    const QStringList trayArguments{
        "--edge",   "top", "--align",       "right",   "--widthtype",       "pixel", "--width",       "96",
        "--height", "28",  "--SetDockType", "true",    "--SetPartialStrut", "true",  "--transparent", "true",
        "--alpha",  "0",   "--tint",        "0xd6d6d6"};
    for (int attempt = 0;; ++attempt) {
        auto tray = launch("trayer", trayArguments, logFolder + "/trayer.log");
        if (waitUntil("xdotool", {"search", "--onlyvisible", "--class", "trayer"}, trayAttemptMs)) {
            m_processes.push_back(std::move(tray));
            break;
        }
        tray->kill();
        tray->waitForFinished(3000);
        if (attempt == 3) {
            return "trayer did not show its panel on " + m_display.toStdString();
        }
    }
    return std::nullopt;
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    if (!m_busAddress.isEmpty()) {
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    }
    return environment;
}

bool XSession::runTool(const QString& program, const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XSession::waitUntil(const QString& program, const QStringList& arguments, int milliseconds,
                         const QByteArray& expected) const {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QProcess probe;
        probe.setProcessEnvironment(environment());
        probe.start(program, arguments);
        if (probe.waitForFinished(5000) && probe.exitCode() == 0 &&
            probe.readAllStandardOutput().contains(expected)) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool XSession::click(QPoint place) const {
    // No --sync: it waits for the pointer to move, forever when it is already there (Redo where Undo was).
    return runTool("xdotool",
                   {"mousemove", QString::number(place.x()), QString::number(place.y()), "click", "1"});
}

bool XSession::rightClick(QPoint place) const {
    return runTool("xdotool",
                   {"mousemove", QString::number(place.x()), QString::number(place.y()), "click", "3"});
}

bool XSession::key(const std::string& keys) const {
    return runTool("xdotool", {"key", "--clearmodifiers", QString::fromStdString(keys)});
}

bool XSession::type(const std::string& text) const {
    return runTool("xdotool", {"type", "--delay", "5", QString::fromStdString(text)});
}

bool XSession::screenshot(const std::string& path) const {
    return runTool("import", {"-window", "root", QString::fromStdString(path)});
}

} // namespace orrinel::testing
