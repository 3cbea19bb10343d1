#pragma once

#include "core/engine/WorkConditions.h"
#include "core/foundation/Uuid.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orrinel {

class AppModel;
struct JournalEntry;
class PopoverHistoryRow;
class RowStack;

// The content of the tray popover: the product name; the paused notice, or the status line with its working
// indicator; how many files wait and why; the language model's state when it is not available; the buttons
// that open the windows, pause or resume, and quit; and, below a divider, the recent renames, one row per
// journal entry. It holds no state of its own: every line follows the model.
//
// The popover lives as long as the program, mostly hidden, and the journal holds up to 500 entries: as in a
// list view, only the rows near the view (and those holding the focus or a notice) exist as widgets. They are
// kept by entry id, so a name being typed survives new renames.
class MenuBarPopover : public QWidget {
    Q_OBJECT
public:
    // What the buttons ask of the program, which owns the windows and the way it ends. The popover closes
    // itself before opening a window or quitting.
    struct Actions {
        std::function<void()> openMainWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    static constexpr int columnWidth = 320;

    // The list's height for a screen whose available area is `visibleFrameHeight` high (none: no screen),
    // `entries` journal entries and `rowNotices` row notices: what the rows need, at most the screen's height
    // less 320 (never less than 180), or 480 without a screen.
    static int listHeight(std::optional<int> visibleFrameHeight, std::size_t entries, std::size_t rowNotices);
    // Why queued files wait, as one sentence.
    static std::string readinessReason(const QueueReadiness& readiness, std::string_view language);

    MenuBarPopover(AppModel& model, Actions actions, QWidget* parent = nullptr);
    ~MenuBarPopover() override;

    // The height of the available area of the screen the popover shows on; none when there is no screen.
    void setVisibleFrameHeight(std::optional<int> height);
    std::optional<int> visibleFrameHeight() const { return m_visibleFrameHeight; }

    // The row of an entry, when its widgets exist.
    PopoverHistoryRow* row(const Uuid& entryID) const;
    // The entries listed, and of those the rows whose widgets exist.
    std::size_t rowCount() const { return m_shapes.size(); }
    std::size_t madeRowCount() const { return m_rows.size(); }
    QScrollArea* list() const { return m_scroll; }

private:
    void renderStatus();
    void renderTexts();
    void renderJournal();
    // Makes the rows that come within reach of the view, lets go of those far from it, and lays them out.
    void place();
    void orderTabStops();
    const std::vector<JournalEntry>& listedEntries() const;
    void retire(PopoverHistoryRow* row);
    void renderListHeight();

    AppModel& m_model;
    Actions m_actions;
    std::optional<int> m_visibleFrameHeight;

    QLabel* m_product;
    QLabel* m_pausedNotice;
    QWidget* m_statusRow;
    QLabel* m_statusLine;
    QProgressBar* m_working;
    QLabel* m_waitingLine;
    QLabel* m_waitingReason;
    QLabel* m_modelLine;
    QPushButton* m_openMain;
    QPushButton* m_openSettings;
    QPushButton* m_togglePause;
    QPushButton* m_quit;
    QFrame* m_divider;
    QScrollArea* m_scroll;
    RowStack* m_list;
    std::map<Uuid, PopoverHistoryRow*> m_rows;
    // Per listed entry, the shape of its row (its height, but for a notice).
    std::vector<int> m_shapes;
    bool m_placing = false;
    bool m_placeAgain = false;
};

} // namespace orrinel
