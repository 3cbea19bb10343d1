#include "app/views/TrayIcon.h"

#include "app/shell/AppModel.h"
#include "app/views/TumbitLabel.h"

#include <QApplication>
#include <QPalette>

namespace orrinel {

TrayIcon::TrayIcon(AppModel& model, Activated activated, QObject* parent)
    : QObject(parent), m_model(&model), m_activated(std::move(activated)) {
    m_icon.setToolTip(TumbitLabel::accessibleName());
    // A right click opens the popover too: several Linux panels deliver only the context click to an icon
    // that has no menu of its own.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const bool opens = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context;
        if (opens && m_activated) {
            m_activated(m_icon.geometry());
        }
    });
    connect(&model, &AppModel::isWorkingChanged, this, &TrayIcon::refresh);
    connect(&model, &AppModel::settingsChanged, this, &TrayIcon::refresh);
    refresh();
}

void TrayIcon::refresh() {
    if (!m_model) {
        return;
    }
    const QColor tint = QApplication::palette().color(QPalette::WindowText);
    m_icon.setIcon(TumbitLabel(m_model->isWorking()).icon(tint));
    m_icon.setVisible(m_model->settings().showsMenuBarIcon);
}

} // namespace orrinel
