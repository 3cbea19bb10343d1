#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <memory>
#include <string>
#include <string_view>

namespace orrinel {

// The eyes and hands of an end-to-end driver outside the process, opened only in the UI-test mode: a local
// socket in the instance's private runtime folder that answers one JSON object per line with one JSON
// object per line. Requests ("op" and its fields):
//   "windows"                     the visible top-level windows, each with its widget tree: objectName,
//                                 class, text, accessible name, visible, enabled, global geometry (and
//                                 each tab's text and geometry for a tab bar)
//   "tray"                        whether a tray host is there, the icon's visibility and global geometry
//   "click"    name [window]      presses and releases the left button at the centre of the visible widget
//   "type"     name text [window] gives the widget focus and types the text into it
//   "key"      name key [window]  gives the widget focus and presses the key ("Return", "Escape", "Ctrl+A")
//   "activate-tray"               acts as a click on the tray icon, for runs whose tray host cannot be
//   clicked
// A widget is found by objectName among visible widgets, inside the top-level window of that objectName when
// "window" is given. Every answer holds "ok"; a refused request also holds "error".
class UITestProbe : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view socketName = "uitest-probe";
    // The live run over real folders drives the same windows; it asks for the probe by name, so that no
    // ordinary launch ever listens for it.
    static constexpr std::string_view liveRunArgument = "-OrrinelLiveProbe";

    // True only when the launch arguments hold the UI-test argument or the live-run argument as one whole
    // argument.
    static bool isWanted(const QStringList& arguments);

    // The probe listening in `folder` (a folder only this user can enter) when `isWanted`; none in an
    // ordinary launch, or when it cannot listen (logged).
    static std::unique_ptr<UITestProbe> openIfWanted(const QStringList& arguments, const std::string& folder,
                                                     QSystemTrayIcon* tray);

    UITestProbe(QString socketPath, QSystemTrayIcon* tray, QObject* parent = nullptr);
    ~UITestProbe() override;

    bool listen();
    QString socketPath() const { return m_socketPath; }

    // One request line in, one answer line out (without the line feed).
    std::string answer(std::string_view request);

private:
    void accept();

    QString m_socketPath;
    QPointer<QSystemTrayIcon> m_tray;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace orrinel
