/*
 * Wraps items into rows, as words wrap in a paragraph. The walk exists twice: sizeThatFits()
 * answers how much room is needed, and placements() says where each item goes. Size questions from
 * Qt run the first over the items' size hints, and setGeometry() runs the second over the same
 * hints. Both must break rows by the same rule, or the height promised for a width would not match
 * the rows laid out. Empty items, such as hidden widgets, are left out of both.
 */
#include "app/views/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace orrinel {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items, and QLayout doesn't delete them for a subclass. takeAt(0) returns
    // null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

// Three items of 40 by 10 with a spacing of 5 and a width of 100: the first two end at 80 plus one
// gap, the third would reach 130 and starts a new row at y 15, so the result is 100 by 25. Without
// a width it is 135 by 10.
QSize FlowLayout::sizeThatFits(const std::vector<QSize>& sizes, std::optional<int> width, int spacing) {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // The first item on a row never wraps, so one wider than the whole row stands alone
        // instead of leaving an empty row above it.
        if (width && x > 0 && x + size.width() > *width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return {width.value_or(x), y + rowHeight};
}

std::vector<QRect> FlowLayout::placements(const std::vector<QSize>& sizes, const QRect& bounds, int spacing) {
    std::vector<QRect> result;
    result.reserve(sizes.size());
    // QRect's right() is the last pixel inside; the edge items must not pass is one beyond it.
    const int maxX = bounds.x() + bounds.width();
    int x = bounds.x();
    int y = bounds.y();
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        if (x > bounds.x() && x + size.width() > maxX) {
            x = bounds.x();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        result.emplace_back(QPoint(x, y), size);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return result;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Null outside the range is part of QLayout's contract: callers walk the items until they get
    // it.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::spacing() const {
    return m_spacing;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return Qt::Horizontal;
}

std::vector<QSize> FlowLayout::itemSizes() const {
    std::vector<QSize> sizes;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            sizes.push_back(item->sizeHint());
        }
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // The margins are taken off before the walk and only the vertical ones are put back, since the
    // result is a height.
    return sizeThatFits(itemSizes(), width - margins.left() - margins.right(), m_spacing).height() +
           margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    return sizeThatFits(itemSizes(), std::nullopt, m_spacing).grownBy(margins);
}

// The widest item, so that a window never offers less than one chip needs.
QSize FlowLayout::minimumSize() const {
    QSize result(0, 0);
    for (const QSize& size : itemSizes()) {
        result = result.expandedTo(size);
    }
    return result.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        // The same test in the same order as in itemSizes(), so that shown[i] and places[i] belong
        // to the same item.
        if (!item->isEmpty()) {
            shown.push_back(item);
        }
    }
    const auto places = placements(itemSizes(), bounds, m_spacing);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i]->setGeometry(places[i]);
    }
}

} // namespace orrinel
