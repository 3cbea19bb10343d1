/*
 * Checks whether the window's focus widget lies in the part about to go and, if so, moves the
 * focus by hand.
 */
#include "app/views/KeptFocus.h"

#include <QWidget>

namespace orrinel::KeptFocus {

bool isWithin(const QWidget* widget) {
    if (!widget) {
        return false;
    }
    const QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

void swap(QWidget* hidden, QWidget* shown) {
    const bool focused = isWithin(hidden);
    // Shown before it is given the focus, as a hidden widget cannot take it; `hidden` goes last,
    // with no focus left to pass on.
    shown->show();
    if (focused) {
        shown->setFocus(Qt::OtherFocusReason);
    }
    hidden->hide();
}

void handOver(const QWidget* leaving, QWidget* keeper) {
    if (isWithin(leaving)) {
        keeper->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orrinel::KeptFocus
