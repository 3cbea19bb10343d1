#include "app/views/RowStack.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <ranges>

namespace orrinel {

RowStack::RowStack(QMargins margins, int spacing, int guessedHeight, QScrollArea* scroll,
                   std::function<void()> moved)
    : QWidget(scroll), m_margins(margins), m_spacing(spacing), m_guessedHeight(guessedHeight),
      m_scroll(scroll), m_moved(std::move(moved)) {
    // Opaque, in the window's colour, so that rows moving down together can take their pixels with them.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    scroll->setWidget(this);
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_moved(); });
}

void RowStack::setRows(std::vector<Slot> rows) {
    m_rows = std::move(rows);
    layOut();
}

QSize RowStack::sizeHint() const {
    return {width(), m_height};
}

int RowStack::reach() const {
    return std::max(m_scroll->viewport()->height(), window()->height());
}

std::pair<std::size_t, std::size_t> RowStack::rowsWithin(int reach) const {
    // The scroll area shows this stack moved up by the scrolled distance.
    const int top = -y() - reach;
    const int bottom = -y() + m_scroll->viewport()->height() + reach;
    const auto rows = std::views::iota(std::size_t{0}, m_tops.size());
    const auto first =
        std::ranges::partition_point(rows, [&](std::size_t i) { return m_tops[i] + m_heights[i] < top; });
    const auto end = std::ranges::partition_point(rows, [&](std::size_t i) { return m_tops[i] <= bottom; });
    const auto at = [&](auto it) { return static_cast<std::size_t>(it - rows.begin()); };
    return {at(first), std::max(at(first), at(end))};
}

QRect RowStack::placeOf(std::size_t index) const {
    return {m_margins.left(), m_tops.at(index), std::max(0, width() - m_margins.left() - m_margins.right()),
            m_heights.at(index)};
}

bool RowStack::event(QEvent* event) {
    // A row that changed its size (a notice came or went) asks its parent, which has no layout, in this way.
    if (event->type() == QEvent::LayoutRequest) {
        m_moved();
        return true;
    }
    // Rows made while the stack was hidden are measured again once they are shown and polished.
    if (event->type() == QEvent::Show) {
        const bool shown = QWidget::event(event);
        m_moved();
        return shown;
    }
    return QWidget::event(event);
}

bool RowStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        m_moved();
    }
    return QWidget::eventFilter(watched, event);
}

int RowStack::heightOf(const Slot& slot, int rowWidth) {
    if (slot.row) {
        const int height = slot.row->hasHeightForWidth() ? slot.row->heightForWidth(rowWidth)
                                                         : slot.row->sizeHint().height();
        if (slot.shape != unlike) {
            m_shapeHeights[slot.shape] = height;
        }
        return height;
    }
    if (const auto known = m_shapeHeights.find(slot.shape); known != m_shapeHeights.end()) {
        return known->second;
    }
    return m_shapeHeights.empty() ? m_guessedHeight : m_shapeHeights.begin()->second;
}

void RowStack::shiftTogether(const std::set<const QWidget*>& fresh, int rowWidth) {
    // Only while shown (a hidden stack has no pixels to move) and at the width the rows were placed at.
    if (!isVisible() || rowWidth != m_placedWidth) {
        return;
    }
    std::optional<int> shift;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QWidget* row = m_rows[i].row;
        if (!row || fresh.count(row) != 0) {
            continue;
        }
        const int moved = m_tops[i] - row->y();
        if (row->height() != m_heights[i] || (shift && *shift != moved)) {
            return;
        }
        shift = moved;
    }
    if (shift && *shift != 0) {
        // Every child moves, the fresh rows too, which are placed afterwards.
        scroll(0, *shift);
    }
}

void RowStack::layOut() {
    const int width = m_scroll->viewport()->width();
    const int rowWidth = std::max(0, width - m_margins.left() - m_margins.right());
    // New rows are shown first: a row's size is known once it has been polished.
    std::set<const QWidget*> fresh;
    for (const Slot& slot : m_rows) {
        if (slot.row && slot.row->isHidden()) {
            fresh.insert(slot.row);
            slot.row->show();
        }
    }
    m_tops.resize(m_rows.size());
    m_heights.resize(m_rows.size());
    // Rows that exist are measured first, so that the places between them take their shapes' heights.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].row) {
            m_heights[i] = heightOf(m_rows[i], rowWidth);
        }
    }
    int y = m_margins.top();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0) {
            y += m_spacing;
        }
        const Slot& slot = m_rows[i];
        if (!slot.row) {
            m_heights[i] = heightOf(slot, rowWidth);
        }
        m_tops[i] = y;
        y += m_heights[i];
    }
    shiftTogether(fresh, rowWidth);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].row) {
            m_rows[i].row->setGeometry(m_margins.left(), m_tops[i], rowWidth, m_heights[i]);
        }
    }
    m_placedWidth = rowWidth;
    m_height = y + m_margins.bottom();
    resize(width, m_height);
}

} // namespace orrinel
