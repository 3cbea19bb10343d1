#include "app/views/RowColumn.h"

#include <QEvent>
#include <QScrollArea>

#include <algorithm>
#include <cstddef>

namespace orrinel {

RowColumn::RowColumn(QMargins margins, QScrollArea* scroll)
    : QWidget(scroll), m_margins(margins), m_scroll(scroll) {
    // Opaque, in the window's colour, so that moving the rows down can move the pixels drawn already.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    scroll->setWidgetResizable(false);
    scroll->setWidget(this);
    scroll->viewport()->installEventFilter(this);
}

void RowColumn::setRows(const std::vector<QWidget*>& rows) {
    m_rows = rows;
    place();
}

QSize RowColumn::sizeHint() const {
    return {width(), m_height};
}

bool RowColumn::event(QEvent* event) {
    // A row that changed its size (a notice came or went) asks its parent, which has no layout, in this way.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        return true;
    }
    // Rows placed while the column was hidden are measured again once they are shown and polished.
    if (event->type() == QEvent::Show) {
        const bool shown = QWidget::event(event);
        m_placedWidth = -1;
        place();
        return shown;
    }
    return QWidget::event(event);
}

bool RowColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

int RowColumn::heightOf(QWidget* row, int rowWidth) const {
    return row->hasHeightForWidth() ? row->heightForWidth(rowWidth) : row->sizeHint().height();
}

bool RowColumn::placeArrivalsOnly(int rowWidth) {
    // Only while shown: a hidden column has no pixels to move, and its rows move at no cost.
    if (!isVisible() || rowWidth != m_placedWidth || m_placed.empty() || m_rows.empty()) {
        return false;
    }
    // The rows before the first one placed before are the arrivals; the others follow in their old order,
    // and those no longer listed were at the end.
    const auto kept = std::find(m_rows.begin(), m_rows.end(), m_placed.front().data());
    if (kept == m_rows.end() || kept == m_rows.begin()) {
        return false;
    }
    const auto arrivals = static_cast<std::size_t>(kept - m_rows.begin());
    const std::size_t keptCount = m_rows.size() - arrivals;
    if (keptCount > m_placed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keptCount; ++i) {
        if (m_placed[i].data() != m_rows[arrivals + i] ||
            heightOf(m_rows[arrivals + i], rowWidth) != m_heights[i]) {
            return false;
        }
    }
    if (std::any_of(m_placed.begin() + static_cast<std::ptrdiff_t>(keptCount), m_placed.end(),
                    [](const QPointer<QWidget>& gone) { return !gone.isNull(); })) {
        return false;
    }

    std::vector<int> heights(arrivals);
    int added = 0;
    for (std::size_t i = 0; i < arrivals; ++i) {
        heights[i] = heightOf(m_rows[i], rowWidth);
        added += heights[i];
    }
    // Every child, the arrivals too, moves down; the arrivals are then put at the top.
    scroll(0, added);
    int y = m_margins.top();
    for (std::size_t i = 0; i < arrivals; ++i) {
        m_rows[i]->setGeometry(m_margins.left(), y, rowWidth, heights[i]);
        y += heights[i];
    }
    m_heights.erase(m_heights.begin() + static_cast<std::ptrdiff_t>(keptCount), m_heights.end());
    m_heights.insert(m_heights.begin(), heights.begin(), heights.end());
    return true;
}

void RowColumn::place() {
    const int width = m_scroll->viewport()->width();
    const int rowWidth = std::max(0, width - m_margins.left() - m_margins.right());
    // New rows are shown first: a row's size is known once it has been polished.
    for (QWidget* row : m_rows) {
        if (row->isHidden()) {
            row->show();
        }
    }
    if (!placeArrivalsOnly(rowWidth)) {
        m_heights.resize(m_rows.size());
        int y = m_margins.top();
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            m_heights[i] = heightOf(m_rows[i], rowWidth);
            m_rows[i]->setGeometry(m_margins.left(), y, rowWidth, m_heights[i]);
            y += m_heights[i];
        }
    }
    m_placed.assign(m_rows.begin(), m_rows.end());
    m_placedWidth = rowWidth;
    int height = m_margins.top() + m_margins.bottom();
    for (const int rowHeight : m_heights) {
        height += rowHeight;
    }
    m_height = height;
    resize(width, height);
}

} // namespace orrinel
