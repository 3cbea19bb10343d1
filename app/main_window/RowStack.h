#pragma once

#include <QWidget>

#include <vector>

namespace orrinel {

// A column of rows in a scroll area, laid out in one pass however many rows change at once. A box layout
// lays all its rows out again whenever one row is shown, so filling a long list row by row costs time in
// proportion to the square of its length; here rows are placed once per change of the list, and a row that
// changes its own height asks for one more pass. The column takes the width of the scroll area's viewport
// and the height of its rows.
class RowStack : public QWidget {
public:
    RowStack(int spacing, int trailingMargin, QWidget* parent = nullptr);

    // The rows, top to bottom; each must be a child of this stack. Rows left out are not touched.
    void setRows(std::vector<QWidget*> rows);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();

    int m_spacing;
    int m_trailingMargin;
    std::vector<QWidget*> m_rows;
    int m_height = 0;
};

} // namespace orrinel
