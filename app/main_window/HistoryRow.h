#pragma once

#include "app/shell/AppModel.h"
#include "core/model/JournalEntry.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace orrinel {

class ElidedLabel;
class MainWindowActions;
class NameEditor;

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
    int index() const { return m_index; }
    NameEditor* editor() const { return m_editor; }
    // The controls Tab reaches, in reading order: the name, Show in folder, Preview, then Undo or Redo.
    std::vector<QWidget*> tabStops() const;

    enum class Layout { givenIsRestored, notRestored, restored };
    static Layout layoutOf(const JournalEntry& entry);
    // "pdf · model · <date and time>"; the date follows the system's locale and time zone.
    static QString metaLine(const JournalEntry& entry);

private:
    void build();
    void applyIndex();
    QToolButton* makeReveal();
    NameEditor* makeEditor(const QFont& font, QWidget* parent);
    // Every action of the row first takes away the notice an earlier one left.
    void dropNotice();
    // Puts a line out of sight before it goes, so that an editor on it commits what it holds.
    static void retire(QWidget* line);

    AppModel& m_model;
    MainWindowActions& m_actions;
    JournalEntry m_entry;
    int m_index;
    Layout m_layout;

    QVBoxLayout* m_names;
    QWidget* m_previousLine = nullptr;
    QWidget* m_currentLine = nullptr;
    ElidedLabel* m_struck = nullptr;
    NameEditor* m_editor = nullptr;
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
