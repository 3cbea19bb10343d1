#pragma once

#include "app/shell/AppModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orrinel {

class NoticeSlot;

class HistoryRow;
class RowStack;
class MainWindowActions;

// The rename journal, newest first: the history-off text, the empty text, or one row per entry, the history
// notice, and Clear history behind a question whose default answer is Cancel. As in a list view, only the
// rows near the view (and those holding the focus or a notice) exist as widgets; they are kept by entry id,
// so an edit in progress survives new renames.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    HistoryTab(AppModel& model, MainWindowActions& actions, QWidget* parent = nullptr);
    ~HistoryTab() override;

    // The row of an entry, when its widgets exist.
    HistoryRow* row(const Uuid& entryID) const;
    // The entries listed, and of those the rows whose widgets exist.
    std::size_t rowCount() const { return m_shapes.size(); }
    std::size_t madeRowCount() const { return m_rows.size(); }
    // The clear-history question while it is up.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    void renderJournal();
    // Makes the rows that come within reach of the view, lets go of those far from it, and lays them out.
    void place();
    void orderTabStops();
    const std::vector<JournalEntry>& listedEntries() const;
    void retire(HistoryRow* row);
    void renderNotice();
    void renderTexts();
    void confirmClear();

    AppModel& m_model;
    MainWindowActions& m_actions;

    QLabel* m_off;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    RowStack* m_list;
    std::map<Uuid, HistoryRow*> m_rows;
    // Per listed entry, the shape of its row (its height, but for a notice).
    std::vector<int> m_shapes;
    NoticeSlot* m_noticeSlot;
    QWidget* m_clearRow;
    QPushButton* m_clear;
    QWidget* m_spacer;
    QPointer<QMessageBox> m_confirmation;
    bool m_placing = false;
    bool m_placeAgain = false;
};

} // namespace orrinel
