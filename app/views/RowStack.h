#pragma once

#include <QMargins>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class QScrollArea;

namespace orrinel {

// A column of rows in a scroll area of which, as in a list view, only the rows near the view need to exist
// as widgets: the others are places of a known height. Rows of one shape (told by the owner) are of one
// height, taken from a row of that shape that exists; a row unlike the others has its widget made. The
// column takes the width of the scroll area's viewport and the height of all its places, with its margins.
//
// The owner decides which widgets exist: whenever the view moves (a scroll, a resize, a row that changed its
// height), `moved` runs, and the owner sets the rows again with the widgets of the rows within reach. The
// stack lays the rows out only then, so a widget the owner has destroyed meanwhile is never touched.
class RowStack : public QWidget {
    Q_OBJECT // so that qobject_cast and findChild tell it from other widgets

        public : struct Slot {
        QWidget* row = nullptr; // the row's widget (a child of this stack) when it exists
        int shape = unlike;     // rows of one shape have one height
    };
    static constexpr int unlike = -1;

    // `guessedHeight`: a row's height before any row has been measured.
    RowStack(QMargins margins, int spacing, int guessedHeight, QScrollArea* scroll,
             std::function<void()> moved);

    // The rows, top to bottom; lays them out. Widgets left out are not touched.
    void setRows(std::vector<Slot> rows);
    // The rows [first, end) that are within `reach` pixels of the view, above or below it.
    std::pair<std::size_t, std::size_t> rowsWithin(int reach) const;
    // How far from the view rows are made: a view's height, or the window's while the view has none yet.
    int reach() const;
    // Whether a row of `shape` has been measured since the heights were last forgotten.
    bool knowsHeightOf(int shape) const { return m_shapeHeights.count(shape) != 0; }
    // The rows' texts changed: each shape is measured again.
    void forgetHeights() { m_shapeHeights.clear(); }
    // The place of row `index`, in this stack's coordinates.
    QRect placeOf(std::size_t index) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    // When rows came or went above the others, every row placed before moves down (or up) by one distance:
    // the stack moves them, pixels and all, in one step, and only what came into view is painted.
    void shiftTogether(const std::set<const QWidget*>& fresh, int rowWidth);
    int heightOf(const Slot& slot, int rowWidth);

    QMargins m_margins;
    int m_spacing;
    int m_guessedHeight;
    QScrollArea* m_scroll;
    std::function<void()> m_moved;
    std::vector<Slot> m_rows;
    std::vector<int> m_tops;
    std::vector<int> m_heights;
    std::map<int, int> m_shapeHeights;
    int m_height = 0;
    int m_placedWidth = -1;
};

} // namespace orrinel
