#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

namespace orrinel {

class AppModel;

// The tray icon: shown while the settings ask for it, drawn as the mascot with its working dot while the
// model is working. A left or right click hands the icon's place on screen to `activated` (an empty rectangle
// when the tray gives none).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using Activated = std::function<void(const QRect& iconGeometry)>;

    TrayIcon(AppModel& model, Activated activated, QObject* parent = nullptr);

    // Whether a tray host is there to show the icon at all.
    static bool isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }
    QSystemTrayIcon& icon() { return m_icon; }

private:
    void refresh();

    QPointer<AppModel> m_model;
    Activated m_activated;
    QSystemTrayIcon m_icon;
};

} // namespace orrinel
