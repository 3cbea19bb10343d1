#include "app/views/MenuBarWindow.h"

#include "app/views/ViewStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orrinel {

MenuBarWindow::MenuBarWindow(AppModel& model, MenuBarPopover::Actions actions, Clock now, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_now(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); })) {
    setObjectName("popover");
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    // One pixel for the border drawn around the popup.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The popup takes the size its content asks for, growing and shrinking with it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_popover = new MenuBarPopover(model, std::move(actions), this);
    layout->addWidget(m_popover);
}

MenuBarWindow::~MenuBarWindow() = default;

void MenuBarWindow::toggle(const QRect& iconGeometry) {
    if (isVisible()) {
        close();
        return;
    }
    if (m_closedAt && m_now() - *m_closedAt < justClosed) {
        // The click that closed the popup (by pressing outside it) is not one to open it again.
        m_closedAt.reset();
        return;
    }
    open(iconGeometry);
}

void MenuBarWindow::open(const QRect& iconGeometry) {
    m_icon = iconGeometry;
    m_cursor = QCursor::pos();
    const QPoint anchor = m_icon.isEmpty() ? m_cursor : m_icon.center();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    m_available = screen ? screen->availableGeometry() : QRect();
    // A name field that had the focus when the popup last closed does not take it again on opening: typing
    // or Escape then goes to the popup, not into a file's name.
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
    m_popover->setVisibleFrameHeight(screen ? std::optional(m_available.height()) : std::nullopt);
    adjustSize();
    place();
    show();
    raise();
    activateWindow();
}

QPoint MenuBarWindow::placement(const QRect& icon, const QPoint& cursor, const QSize& size,
                                const QRect& available) {
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    const bool below = available.isNull() || anchor.center().y() < available.center().y();
    int x = anchor.center().x() - size.width() / 2;
    int y = below ? anchor.bottom() + 1 + anchorGap : anchor.top() - anchorGap - size.height();
    if (!available.isNull()) {
        // Inside the area, and where the popup is larger than the area, its top-left corner stays inside.
        x = std::max(available.left(), std::min(x, available.right() + 1 - size.width()));
        y = std::max(available.top(), std::min(y, available.bottom() + 1 - size.height()));
    }
    return {x, y};
}

void MenuBarWindow::place() {
    move(placement(m_icon, m_cursor, size(), m_available));
}

void MenuBarWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_closedAt = m_now();
}

void MenuBarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A popup above the icon keeps its lower edge there as its content changes.
    if (isVisible()) {
        place();
    }
}

void MenuBarWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(ViewStyle::separator(palette()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orrinel
