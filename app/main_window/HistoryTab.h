#pragma once

#include "app/shell/AppModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orrinel {

class NoticeSlot;

class HistoryRow;
class RowStack;
class MainWindowActions;

// The rename journal, newest first: the history-off text, the empty text, or one row per entry (kept by entry
// id, so an edit in progress survives new renames), the history notice, and Clear history behind a question
// whose default answer is Cancel.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    HistoryTab(AppModel& model, MainWindowActions& actions, QWidget* parent = nullptr);
    ~HistoryTab() override;

    HistoryRow* row(const Uuid& entryID) const;
    std::size_t rowCount() const { return m_rows.size(); }
    // The clear-history question while it is up.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    void renderJournal();
    void scheduleRender();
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
    NoticeSlot* m_noticeSlot;
    QWidget* m_clearRow;
    QPushButton* m_clear;
    QWidget* m_spacer;
    QPointer<QMessageBox> m_confirmation;
    bool m_renderScheduled = false;

public:
    // Rows made in one turn of the event loop, about a screenful: a long history opens at once and the rest
    // follows in later turns, none long enough to be seen as a pause.
    static constexpr int rowsPerTurn = 10;
};

} // namespace orrinel
