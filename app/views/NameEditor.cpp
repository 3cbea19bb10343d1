#include "app/views/NameEditor.h"

#include "app/shell/AppModel.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orrinel {

NameEditor::NameEditor(const QString& currentName, QWidget* parent)
    : QLineEdit(currentName, parent), m_currentName(currentName) {
    setFrame(false);
    // Plain: no background of its own, so the row shows through.
    QPalette plain = palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    setPalette(plain);
    setAutoFillBackground(false);
    connect(this, &QLineEdit::returnPressed, this, &NameEditor::commit);
}

void NameEditor::setCurrentName(const QString& name) {
    m_currentName = name;
    if (!hasFocus() && !m_renaming) {
        setText(name);
        setCursorPosition(0);
    }
}

void NameEditor::commit() {
    const QString trimmed = text().trimmed();
    // A name typed in another Unicode form of the same characters is the same name.
    const bool same = trimmed.normalized(QString::NormalizationForm_C) ==
                      m_currentName.normalized(QString::NormalizationForm_C);
    if (!trimmed.isEmpty() && !same) {
        if (m_renaming == trimmed) {
            return;
        }
        m_renaming = trimmed;
        Q_EMIT renameRequested(trimmed);
        return;
    }
    if (text() != m_currentName) {
        setText(m_currentName);
    }
    setCursorPosition(0);
}

void NameEditor::renameFinished(const std::optional<QString>& journalName, const QString& asked) {
    if (m_renaming == asked) {
        m_renaming.reset();
    }
    if (journalName) {
        m_currentName = *journalName;
    }
    // What the user typed since asking stays; otherwise the field shows the outcome.
    if (text().trimmed() == asked || !hasFocus()) {
        setText(journalName.value_or(asked));
        setCursorPosition(0);
    }
}

void NameEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        setText(m_currentName);
        event->accept();
        clearFocus(); // the focus change commits the unchanged text, which asks for nothing
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NameEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        commit();
    }
}

void NameEditor::hideEvent(QHideEvent* event) {
    QLineEdit::hideEvent(event);
    commit();
}

QRect NameEditor::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The line edit keeps two pixels on each side and one above and below its text.
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(2, 1, -2, -1);
}

QString NameEditor::shownText() const {
    if (hasFocus()) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

void NameEditor::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // A name too long for the field: drawn shortened, where the line edit would clip it through a letter.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), static_cast<int>(Qt::AlignVCenter | Qt::AlignLeft), shown);
}

void renameThroughJournal(NameEditor& editor, AppModel& model, Uuid entryID, RenameCall rename) {
    QObject::connect(
        &editor, &NameEditor::renameRequested, &editor,
        [field = QPointer<NameEditor>(&editor), model = &model, entryID,
         rename = std::move(rename)](const QString& asked) {
            rename(asked.toStdString(), [field, model, entryID, asked] {
                if (!field) {
                    return;
                }
                const auto now = model->journal().entry(entryID);
                field->renameFinished(
                    now ? std::optional(QString::fromStdString(now->currentName())) : std::nullopt, asked);
            });
        });
}

} // namespace orrinel
