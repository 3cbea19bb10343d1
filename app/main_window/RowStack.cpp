#include "app/main_window/RowStack.h"

#include <QEvent>

#include <algorithm>

namespace orrinel {

RowStack::RowStack(int spacing, int trailingMargin, QWidget* parent)
    : QWidget(parent), m_spacing(spacing), m_trailingMargin(trailingMargin) {}

void RowStack::setRows(std::vector<QWidget*> rows) {
    m_rows = std::move(rows);
    layOut();
}

QSize RowStack::sizeHint() const {
    return {width(), m_height};
}

bool RowStack::event(QEvent* event) {
    // A row that changed its size (a notice came or went) asks its parent, which has no layout, in this way.
    if (event->type() == QEvent::LayoutRequest) {
        layOut();
        return true;
    }
    return QWidget::event(event);
}

bool RowStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layOut();
    }
    return QWidget::eventFilter(watched, event);
}

void RowStack::layOut() {
    const QWidget* viewport = parentWidget();
    const int width = viewport ? viewport->width() : this->width();
    const int rowWidth = std::max(0, width - m_trailingMargin);
    // New rows are shown first: a row's size is known once it has been polished.
    for (QWidget* row : m_rows) {
        if (row->isHidden()) {
            row->show();
        }
    }
    int y = 0;
    bool first = true;
    for (QWidget* row : m_rows) {
        if (!first) {
            y += m_spacing;
        }
        first = false;
        const int height =
            row->hasHeightForWidth() ? row->heightForWidth(rowWidth) : row->sizeHint().height();
        row->setGeometry(0, y, rowWidth, height);
        y += height;
    }
    m_height = y;
    resize(width, y);
}

} // namespace orrinel
