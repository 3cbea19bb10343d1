#pragma once

#include "app/shell/AppModel.h"
#include "core/model/JournalEntry.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace orrinel {

class ElidedLabel;
class MainWindowActions;

// A file's present name, edited in place. Return, leaving the field, the window losing activation while the
// field has focus, and the field going away all commit; Escape reverts. A commit renames only when the text,
// trimmed, is not empty and differs from the current name; otherwise the field shows the current name again.
class EditableName : public QLineEdit {
    Q_OBJECT
public:
    EditableName(AppModel& model, MainWindowActions& actions, const JournalEntry& entry,
                 QWidget* parent = nullptr);
    ~EditableName() override;

    // The entry as the journal now holds it: an unfocused field follows its current name, a focused one keeps
    // what is typed.
    void setEntry(const JournalEntry& entry);
    const JournalEntry& entry() const { return m_entry; }

    void commit();
    void cancelEditing();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AppModel& m_model;
    MainWindowActions& m_actions;
    JournalEntry m_entry;
};

// One journal entry in the History tab: the names in one of three layouts, the meta line, the row notice and
// the actions. Kept by entry id: an edit in progress survives new renames above it.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    HistoryRow(AppModel& model, MainWindowActions& actions, const JournalEntry& entry, int index,
               QWidget* parent = nullptr);

    // The entry as the journal holds it now and its position (0 for the newest); only what changed is
    // redrawn.
    void update(const JournalEntry& entry, int index, bool last);
    void refreshTexts();
    void refreshNotice();

    const JournalEntry& entry() const { return m_entry; }
    EditableName* editor() const { return m_editor; }

    enum class Layout { givenIsRestored, notRestored, restored };
    static Layout layoutOf(const JournalEntry& entry);
    // "pdf · model · <date and time>"; the date follows the system's locale and time zone.
    static QString metaLine(const JournalEntry& entry);

private:
    void build();
    void applyIndex();
    QToolButton* makeReveal();

    AppModel& m_model;
    MainWindowActions& m_actions;
    JournalEntry m_entry;
    int m_index;
    Layout m_layout;

    QVBoxLayout* m_names;
    QWidget* m_previousLine = nullptr;
    QWidget* m_currentLine = nullptr;
    ElidedLabel* m_struck = nullptr;
    EditableName* m_editor = nullptr;
    QToolButton* m_reveal = nullptr;
    QLabel* m_meta;
    QLabel* m_notice;
    QPushButton* m_preview;
    QPushButton* m_undo;
    QPushButton* m_redo;
    QLabel* m_undone;
    QLabel* m_willNotRename;
    QWidget* m_divider;
};

} // namespace orrinel
