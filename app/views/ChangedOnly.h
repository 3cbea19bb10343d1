#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace orrinel {

// Setters that leave a widget alone when it already holds the value. A journal is published after nearly
// every rename of a drain, and most rows then show what they showed: a tooltip or an accessible name that is
// set sends its change event even when nothing changed. (Qt itself skips a label's or a button's unchanged
// text and an unchanged visibility.)
namespace ChangedOnly {

inline void setToolTip(QWidget* widget, const QString& text) {
    if (widget->toolTip() != text) {
        widget->setToolTip(text);
    }
}

inline void setAccessibleName(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

// "undo-" and 3 make "undo-3". The name is put together on the stack: Qt compares it with the one held and
// copies it only when it differs.
inline void setIndexedName(QObject* object, QLatin1StringView prefix, int index) {
    char name[64];
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(prefix.size()), sizeof name - 12);
    std::copy_n(prefix.data(), length, name);
    const char* end = std::to_chars(name + length, name + sizeof name, index).ptr;
    object->setObjectName(QLatin1StringView(name, end - name));
}

} // namespace ChangedOnly
} // namespace orrinel
