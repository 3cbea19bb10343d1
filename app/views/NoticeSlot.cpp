/*
 * Holds at most one notice widget in its layout, hides itself while there is none, and rebuilds
 * only on a changed text.
 */
#include "app/views/NoticeSlot.h"

#include <QVBoxLayout>

namespace orrinel {

NoticeSlot::NoticeSlot(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
}

void NoticeSlot::setNotice(const std::optional<std::string>& text) {
    if (text == m_shown && m_layout->count() == (text ? 1 : 0)) {
        return;
    }
    m_shown = text;
    // Taking an item out of the layout does not delete its widget, so both are deleted here before
    // a new line goes in.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (text) {
        auto* line = new NoticeLine(*text, this);
        m_layout->addWidget(line);
        line->show();
    }
    setVisible(text.has_value());
}

NoticeLine* NoticeSlot::line() const {
    QLayoutItem* item = m_layout->itemAt(0);
    return item ? static_cast<NoticeLine*>(item->widget()) : nullptr;
}

} // namespace orrinel
