#pragma once

#include "app/views/TemplatePart.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace orrinel {

class TemplateChipField;

// One chip of a TemplateChipField: the part's text and a remove button in a capsule. It is a drag source
// and a drop target; what a drop means is the editor's to decide. The editor updates chips in place, so a
// chip keeps its identity (and its focus) while its position or part changes.
class TemplateChip : public QWidget {
    Q_OBJECT
public:
    explicit TemplateChip(TemplateChipField* field);

    int position() const { return m_position; }
    const TemplatePart& part() const { return *m_part; }
    // Shows `part` as the chip at `position`, renaming the chip and its button to match.
    void showPart(int position, const TemplatePart& part, const QString& removeLabel);
    QToolButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyPalette();

    TemplateChipField* m_field;
    QLabel* m_text;
    QToolButton* m_remove;
    int m_position = 0;
    std::optional<TemplatePart> m_part;
    std::optional<QPoint> m_pressedAt;
};

} // namespace orrinel
