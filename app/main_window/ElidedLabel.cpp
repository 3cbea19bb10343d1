/*
 * Keeps the whole text in m_text and gives QLabel only the part that fits; elide() cuts it anew
 * after a new text, a resize or a font change.
 */
#include "app/main_window/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace orrinel {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode) {
    setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets a layout squeeze the label below its full text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_text && !text.isEmpty()) {
        return;
    }
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text) + 2, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
    }
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(m_text, m_mode, qMax(width(), 1));
    // Setting a text can trigger a new layout and lead back here; an unchanged one ends that
    // round.
    if (shown != text()) {
        setText(shown);
    }
}

} // namespace orrinel
