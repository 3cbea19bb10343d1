#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace orrinel {

// A column of rows in a scroll area, every row a widget, each as high as it asks to be, placed by hand rather
// than by a layout: a list of hundreds of rows that takes a new row at the top then moves the others down in
// one step (their pixels with them) instead of laying each of them out again. The column takes the width of
// the scroll area's viewport and the height of its rows.
class RowColumn : public QWidget {
public:
    RowColumn(QMargins margins, QScrollArea* scroll);

    // The rows, top to bottom, all children of this column; places them. A row new to the column is shown.
    void setRows(const std::vector<QWidget*>& rows);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // Moves the rows kept down by the height of the rows that came above them; false when more than that
    // changed.
    bool placeArrivalsOnly(int rowWidth);
    int heightOf(QWidget* row, int rowWidth) const;

    QMargins m_margins;
    QScrollArea* m_scroll;
    // The rows as last placed (a row deleted since is null), their heights and the width they were placed at.
    std::vector<QPointer<QWidget>> m_placed;
    std::vector<int> m_heights;
    int m_placedWidth = -1;
    std::vector<QWidget*> m_rows;
    int m_height = 0;
};

} // namespace orrinel
