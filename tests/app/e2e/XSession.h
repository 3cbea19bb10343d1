#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrinel::testing {

// A private desktop for one end-to-end run: Xvfb on a display number it picks itself (so runs side by side
// never meet), a message bus of its own, openbox as window manager and trayer as the XEmbed tray host.
// Input goes through xdotool at places on the screen; screenshots through ImageMagick's import.
class XSession {
public:
    // Whether the X server is installed at all; the runs are skipped without it.
    static bool serverInstalled();
    // The first program of the session's tools that is not installed, if any.
    static std::optional<std::string> missingTool();

    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server, the window manager and the tray host, each once it can be seen running; the
    // reason when one does not come up. Their output goes to files in `logFolder`.
    std::optional<std::string> start(const std::string& logFolder);

    // The environment of a program on this desktop: the caller's, with its display and message bus.
    QProcessEnvironment environment() const;
    QString display() const { return m_display; }

    // A left click at a place on the screen, as the pointer of a person would make it.
    bool click(QPoint place) const;
    // The same with the right button.
    bool rightClick(QPoint place) const;
    // Keys as xdotool names them ("ctrl+a", "Return") and typed text, sent to the focused window.
    bool key(const std::string& keys) const;
    bool type(const std::string& text) const;
    // The whole screen as a PNG file.
    bool screenshot(const std::string& path) const;

private:
    bool runTool(const QString& program, const QStringList& arguments) const;
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments,
                                     const std::string& log) const;
    // Runs the tool until it succeeds with the expected text in its output, or the time is up.
    bool waitUntil(const QString& program, const QStringList& arguments, int milliseconds,
                   const QByteArray& expected = {}) const;

    QString m_display;
    QString m_busAddress;
    std::vector<std::unique_ptr<QProcess>> m_processes; // started in this order, ended in the reverse
};

} // namespace orrinel::testing
