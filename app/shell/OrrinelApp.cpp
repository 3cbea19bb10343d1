#include "app/shell/OrrinelApp.h"

#include "core/model/Orrinel.h"

#include <QApplication>
#include <QWidget>

#include <vector>

namespace orrinel {
namespace {

// The application's own windows that are on screen; popups, tooltips and the like are passing, not windows.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        // Under an XEmbed tray host the tray icon is a top-level window of its own that bypasses the window
        // manager: it is not a window to bring forward, or a click on the icon would open nothing.
        const bool ours = !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
        if (ours && widget->isVisible() && !widget->isMinimized() &&
            (type == Qt::Window || type == Qt::Dialog)) {
            windows.push_back(widget);
        }
    }
    return windows;
}

} // namespace

OrrinelApp::OrrinelApp(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_main(WindowPresenter::makeMain(m_parts.mainRootView)),
      m_settings(WindowPresenter::makeSettings(m_parts.settingsRootView)) {
    m_main->setQuit(m_parts.quit);
    m_settings->setQuit(m_parts.quit);
}

OrrinelApp::~OrrinelApp() = default;

std::string OrrinelApp::language() const {
    return m_parts.language ? m_parts.language() : std::string("en");
}

bool OrrinelApp::reopen() {
    const std::vector<QWidget*> windows = visibleWindows();
    if (windows.empty()) {
        presentMainWindow();
        return true;
    }
    // Bring forward what is already shown; the active window, if any, ends on top.
    QWidget* active = QApplication::activeWindow();
    for (QWidget* window : windows) {
        if (window != active) {
            window->raise();
        }
    }
    QWidget* front = active ? active : windows.back();
    front->raise();
    front->activateWindow();
    return true;
}

void OrrinelApp::presentMainWindow() {
    m_main->present(QString::fromUtf8(Orrinel::name.data(), static_cast<qsizetype>(Orrinel::name.size())));
    if (gear()) {
        relabelGear();
        return;
    }
    auto button = settingsGearButton(
        language(), [this] { openSettings(); }, m_parts.gearSymbol);
    auto accessory = settingsGearAccessory(std::move(button));
    m_main->addTitlebarAccessory(std::move(accessory), gearAccessoryWidth);
}

QWidget* OrrinelApp::gear() const {
    QWidget* window = m_main->window();
    return window ? window->findChild<QWidget*>("open-settings-gear") : nullptr;
}

void OrrinelApp::relabelGear() {
    if (QWidget* attached = gear()) {
        labelSettingsGear(*attached, language());
    }
}

void OrrinelApp::openSettings() {
    WindowPresenter::openSettings(*m_settings, language());
}

} // namespace orrinel
