#pragma once

#include "core/model/JournalEntry.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orrinel {

class AppModel;
class NameEditor;

// One journal entry in the tray popover's list of recent renames: the name before (struck, or editable after
// an undo), the name now (editable, or struck after an undo), Undo or Redo, and the entry's row notice. The
// list keeps a row per entry id and hands it each new copy of its entry, so a name being typed survives
// renames arriving above it; only a change of which line is editable rebuilds the lines.
class PopoverHistoryRow : public QWidget {
public:
    // Which name is editable: the given one (the file still carries it), the restored one (after an undo), or
    // the only one (the given name is the restored name).
    enum class Layout { notRestored, restored, givenIsRestored };
    static Layout layoutOf(const JournalEntry& entry);

    PopoverHistoryRow(AppModel& model, const JournalEntry& entry, int index, QWidget* parent = nullptr);

    // The entry as the journal now holds it, and its position (0 for the newest), which the identifiers
    // carry.
    void update(const JournalEntry& entry, int index);
    void refreshTexts();
    void refreshNotice();
    // Commits a name being typed, as a row does when it goes away.
    void settle();

    const JournalEntry& entry() const { return m_entry; }
    int index() const { return m_index; }
    Layout layout() const { return m_layout; }
    NameEditor* editor() const { return m_editor; }
    bool isHovered() const { return m_hovered; }
    // The controls Tab reaches, in reading order: the editable name, then Undo or Redo.
    std::vector<QWidget*> tabStops() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void applyIndex();
    NameEditor* makeEditor(const QFont& font);
    // Every action of the row first takes away the notice an earlier one left.
    void dropNotice();

    AppModel& m_model;
    JournalEntry m_entry;
    int m_index;
    Layout m_layout;
    bool m_hovered = false;

    QVBoxLayout* m_stack;
    QHBoxLayout* m_nameLine;
    QWidget* m_previous = nullptr;
    QWidget* m_name = nullptr;
    NameEditor* m_editor = nullptr;
    QLabel* m_struck = nullptr;
    QPushButton* m_undo;
    QPushButton* m_redo;
    QLabel* m_notice;
};

} // namespace orrinel
