#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace orrinel {

// Lays its items out left to right at their size hints and starts a new row when the next item would pass
// the right edge; `spacing` separates items on a row and rows from each other. It keeps no cache: every
// question is answered by walking the items again.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The walk on its own, over item sizes. Without a width everything stands on one row and the width is
    // the end of that row, one trailing spacing included; with one, the width is the one offered.
    static QSize sizeThatFits(const std::vector<QSize>& sizes, std::optional<int> width, int spacing);
    // The top-left corner of each item inside `bounds`.
    static std::vector<QRect> placements(const std::vector<QSize>& sizes, const QRect& bounds, int spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int spacing() const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> itemSizes() const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace orrinel
