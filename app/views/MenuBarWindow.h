#pragma once

#include "app/views/MenuBarPopover.h"

#include <QRect>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace orrinel {

class AppModel;

// The frameless popup that the tray icon opens: it holds the popover, stands at the icon (at the pointer when
// the tray does not say where its icon is) and stays inside the available area of that screen, moving when
// its content grows or shrinks.
//
// A click on the icon while the popup is open closes it. The popup closes itself on the press outside it, and
// the tray's activation of that same click arrives just after: a popup that closed only a moment ago is not
// opened again by it.
class MenuBarWindow : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How long after closing a click on the icon counts as the one that closed it.
    static constexpr std::chrono::milliseconds justClosed{400};
    // Space between the icon and the popup.
    static constexpr int anchorGap = 4;

    // `now` tells the time for the just-closed rule (the steady clock unless a test moves time itself).
    MenuBarWindow(AppModel& model, MenuBarPopover::Actions actions, Clock now = {},
                  QWidget* parent = nullptr);
    ~MenuBarWindow() override;

    // The tray icon was clicked; `iconGeometry` is where the tray shows the icon, an empty rectangle when it
    // does not say.
    void toggle(const QRect& iconGeometry);
    // Opens the popup at the icon, or at the pointer given an empty rectangle.
    void open(const QRect& iconGeometry);

    MenuBarPopover* popover() const { return m_popover; }

    // The popup's top-left corner for a popup of `size` at the icon (at `cursor` when `icon` is empty): below
    // the icon when the icon is in the upper half of the available area, above it otherwise, centred on it,
    // and then moved inside `available` (a null `available`: no screen, nothing to keep inside).
    static QPoint placement(const QRect& icon, const QPoint& cursor, const QSize& size,
                            const QRect& available);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    Clock m_now;
    MenuBarPopover* m_popover;
    QRect m_icon;
    QPoint m_cursor;
    QRect m_available;
    std::optional<std::chrono::steady_clock::time_point> m_closedAt;
};

} // namespace orrinel
