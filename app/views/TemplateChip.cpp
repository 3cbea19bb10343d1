/*
 * Presents one template part and turns mouse, keyboard and drag input into calls on the owning
 * field, which holds the template and makes the changes. A chip knows its part by position, and
 * showPart must run before part() is read, since the part is unset until then. The field may
 * renumber or refill the chip during a call it makes, so handlers pass the current position and do
 * little afterwards.
 */
#include "app/views/TemplateChip.h"

#include "app/views/SymbolIcon.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace orrinel {

TemplateChip::TemplateChip(TemplateChipField* field) : QWidget(field), m_field(field) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(3);
    m_text = new QLabel(this);
    m_text->setFont(ViewStyle::caption(font(), ViewStyle::Weight::medium));
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 0, Qt::AlignVCenter);

    m_remove = new QToolButton(this);
    m_remove->setAutoRaise(true);
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_remove->setIconSize(QSize(7, 7));
    m_remove->setFixedSize(12, 12);
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    // The position is read at the click, not when connecting, because showPart can give this
    // widget another place later.
    connect(m_remove, &QToolButton::clicked, this, [this] { m_field->removePart(m_position); });
    applyPalette();
}

void TemplateChip::showPart(int position, const TemplatePart& part, const QString& removeLabel) {
    m_position = position;
    // Tokens and literal text have different fills. The label repaints itself when its text
    // changes, but the capsule behind it belongs to this widget and needs its own update when the
    // kind changes.
    const bool changedKind = !m_part || m_part->isToken() != part.isToken();
    m_part = part;
    const QString text = ViewStyle::qt(part.text());
    setObjectName(QStringLiteral("chip-%1").arg(position));
    m_remove->setObjectName(QStringLiteral("remove-chip-%1").arg(position));
    m_remove->setAccessibleName(removeLabel);
    m_remove->setToolTip(removeLabel);
    setAccessibleName(text);
    if (m_text->text() != text) {
        m_text->setText(text);
    }
    if (changedKind) {
        update();
    }
}

// The icon's pixmaps have the colour drawn in, so a new palette needs new ones.
void TemplateChip::applyPalette() {
    m_remove->setIcon(SymbolIcon::icon("xmark", palette(), QPalette::WindowText));
}

void TemplateChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyPalette();
    }
    QWidget::changeEvent(event);
}

void TemplateChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A radius of half the height makes the ends semicircles: a widget 20 high gives a shape 19
    // high with radius 9.5.
    capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    const bool token = m_part && m_part->isToken();
    painter.fillPath(capsule,
                     token ? ViewStyle::tint(palette(), 0.18) : ViewStyle::quaternaryFill(palette()));
    if (hasFocus()) {
        painter.setPen(QPen(ViewStyle::tint(palette(), 0.9), 1.5));
        painter.drawPath(capsule);
    }
}

// Ctrl with an arrow moves the chip, Delete or Backspace removes it; focus stays with the moved part.
void TemplateChip::keyPressEvent(QKeyEvent* event) {
    // The arrows need Ctrl but tolerate further modifiers, while Delete and Backspace must come
    // with none; other combinations go on to QWidget.
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && event->key() == Qt::Key_Left) {
        m_field->moveLeft(m_position);
    } else if (control && event->key() == Qt::Key_Right) {
        m_field->moveRight(m_position);
    } else if (event->modifiers() == Qt::NoModifier &&
               (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        m_field->removePart(m_position);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A popup rather than exec: the menu's actions rebuild the chips, and no nested loop may run inside a
// chip's own handler while that happens.
void TemplateChip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = m_field->makeContextMenu(m_position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TemplateChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void TemplateChip::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedAt && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, because the drag runs its own event loop and the release
        // that would clear it may not reach this chip. Nothing here touches the chip after
        // startDrag returns, as it may have been deleted meanwhile.
        m_pressedAt.reset();
        m_field->startDrag(this);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TemplateChip::mouseReleaseEvent(QMouseEvent* event) {
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void TemplateChip::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_field->acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Entering a chip already reorders the template, so the row shows the result while the drag is
    // still under way.
    m_field->dropEntered(m_position);
}

// Moving within a chip only keeps the drop allowed; the reordering happens on entry.
void TemplateChip::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_field->acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TemplateChip::dropEvent(QDropEvent* event) {
    if (!m_field->acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The new order is in place by now, so this only ends the dragging state. The check above must
    // come first, since acceptsDrag refuses once that state is cleared.
    m_field->performDrop();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace orrinel
