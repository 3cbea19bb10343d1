#include "app/views/MenuBarPopover.h"

#include "app/shell/AppModel.h"
#include "app/shell/WindowPresenter.h"
#include "app/views/KeptFocus.h"
#include "app/views/PopoverHistoryRow.h"
#include "app/views/RowStack.h"
#include "app/views/RowsNearView.h"
#include "app/views/ViewStyle.h"
#include "core/model/Orrinel.h"
#include "core/model/Strings.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace orrinel {

using ViewStyle::qt;

namespace {

// Room below the screen's available height that the list leaves for the rest of the popover, and the list's
// least and screenless caps.
constexpr int listCapReserve = 320;
constexpr int listCapFloor = 180;
constexpr int listCapWithoutScreen = 480;
// What the list needs: its padding, then a fixed share per row and per row notice.
constexpr int listPadding = 20;
constexpr int heightPerRow = 36;
constexpr int heightPerNotice = 15;

QLabel* wrappingLabel(const char* name, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    ViewStyle::setTextColor(label, ViewStyle::secondaryText(parent->palette()));
    return label;
}

// A button that reads as a line of the menu: its title only, no frame until the pointer is over it.
QPushButton* plainButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet("QPushButton { text-align: left; border: none; padding: 2px 0px; }"
                          "QPushButton:hover { color: palette(highlight); }");
    return button;
}

} // namespace

int MenuBarPopover::listHeight(std::optional<int> visibleFrameHeight, std::size_t entries,
                               std::size_t rowNotices) {
    const int64_t cap = visibleFrameHeight ? std::max(*visibleFrameHeight - listCapReserve, listCapFloor)
                                           : listCapWithoutScreen;
    const int64_t need = listPadding + heightPerRow * static_cast<int64_t>(entries) +
                         heightPerNotice * static_cast<int64_t>(rowNotices);
    return static_cast<int>(std::min(cap, need));
}

std::string MenuBarPopover::readinessReason(const QueueReadiness& readiness, std::string_view language) {
    switch (readiness.state) {
    case QueueReadiness::Case::paused:
        return Strings::pausedNotice(language);
    case QueueReadiness::Case::run:
        return Strings::readingFiles(language);
    case QueueReadiness::Case::waitingForMains:
        return Strings::pausedOnBattery(language);
    case QueueReadiness::Case::waitingForCooling:
        return Strings::pausedHot(language);
    case QueueReadiness::Case::waitingForHistory:
        return Strings::pausedHistoryUnsaved(language);
    }
    return Strings::readingFiles(language);
}

MenuBarPopover::MenuBarPopover(AppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions)) {
    setObjectName("menu-bar-popover");
    setFixedWidth(columnWidth);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_visibleFrameHeight = screen->availableGeometry().height();
    }

    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(8);
    content->addLayout(header);

    auto* status = new QVBoxLayout;
    status->setSpacing(4);
    header->addLayout(status);
    const QFont calloutFont = ViewStyle::callout(font());
    const QFont captionFont = ViewStyle::caption(font());

    m_product = new QLabel(qt(Orrinel::name), this);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    m_product->setFont(headline);
    status->addWidget(m_product);

    m_pausedNotice = wrappingLabel("paused-notice", calloutFont, this);
    status->addWidget(m_pausedNotice);

    m_statusRow = new QWidget(this);
    auto* statusRow = new QHBoxLayout(m_statusRow);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    m_statusLine = new QLabel(m_statusRow);
    m_statusLine->setObjectName("status-line");
    m_statusLine->setFont(calloutFont);
    ViewStyle::setTextColor(m_statusLine, ViewStyle::secondaryText(palette()));
    statusRow->addWidget(m_statusLine);
    m_working = new QProgressBar(m_statusRow);
    m_working->setObjectName("working");
    // Indeterminate and small: it says that something happens, not how much.
    m_working->setRange(0, 0);
    m_working->setTextVisible(false);
    m_working->setFixedSize(36, 6);
    statusRow->addWidget(m_working, 0, Qt::AlignVCenter);
    statusRow->addStretch();
    status->addWidget(m_statusRow);

    m_waitingLine = wrappingLabel("waiting-line", calloutFont, this);
    status->addWidget(m_waitingLine);
    m_waitingReason = wrappingLabel("waiting-reason", captionFont, this);
    status->addWidget(m_waitingReason);
    m_modelLine = wrappingLabel("popover-model", captionFont, this);
    status->addWidget(m_modelLine);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    header->addLayout(buttons);
    m_openMain = plainButton("open-orrinel", this);
    connect(m_openMain, &QPushButton::clicked, this, [this] {
        WindowPresenter::closeMenuBarWindow();
        if (m_actions.openMainWindow) {
            m_actions.openMainWindow();
        }
    });
    m_openSettings = plainButton("open-settings", this);
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        WindowPresenter::closeMenuBarWindow();
        if (m_actions.openSettings) {
            m_actions.openSettings();
        }
    });
    // The popover stays open; the title follows once the model has applied the pause.
    m_togglePause = plainButton("toggle-pause", this);
    connect(m_togglePause, &QPushButton::clicked, this,
            [this] { m_model.setPaused(!m_model.settings().isPaused); });
    m_quit = plainButton("quit", this);
    connect(m_quit, &QPushButton::clicked, this, [this] {
        WindowPresenter::closeMenuBarWindow();
        if (m_actions.quit) {
            m_actions.quit();
        }
    });
    // No check for updates: Linux has no updater (see Updater.h), so that button is never shown.
    for (QPushButton* button : {m_openMain, m_openSettings, m_togglePause, m_quit}) {
        buttons->addWidget(button);
    }

    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setFixedHeight(1);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::WindowText, ViewStyle::separator(palette()));
    m_divider->setPalette(dividerPalette);
    content->addWidget(m_divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("popover-list");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list's padding (12 at the sides, 10 above and below, 8 more on the right for the scroll bar) less
    // what each row keeps around itself for its hover background; rows then stand 8 apart. Before a row is
    // measured, it is guessed at the height the list's own size allows each.
    m_list = new RowStack(QMargins(12 - 6, 10 - 4, 12 + 8 - 6, 10 - 4), 0, heightPerRow, m_scroll,
                          [this] { place(); });
    m_scroll->viewport()->setAutoFillBackground(false);
    content->addWidget(m_scroll);

    const auto refreshStatus = [this] { renderStatus(); };
    connect(&m_model, &AppModel::settingsChanged, this, [this] {
        renderTexts();
        renderStatus();
        for (const auto& [id, row] : m_rows) {
            row->refreshTexts();
        }
        m_list->forgetHeights();
        place();
    });
    connect(&m_model, &AppModel::foldersChanged, this, refreshStatus);
    connect(&m_model, &AppModel::renamedThisLaunchChanged, this, refreshStatus);
    connect(&m_model, &AppModel::isWorkingChanged, this, refreshStatus);
    connect(&m_model, &AppModel::workByFolderChanged, this, refreshStatus);
    connect(&m_model, &AppModel::readinessChanged, this, refreshStatus);
    connect(&m_model, &AppModel::availabilityChanged, this, refreshStatus);
    connect(&m_model, &AppModel::journalChanged, this, [this] { renderJournal(); });
    connect(&m_model, &AppModel::rowNoticesChanged, this, [this] {
        for (const auto& [id, row] : m_rows) {
            row->refreshNotice();
        }
        place();
        renderListHeight();
    });

    renderTexts();
    renderStatus();
    renderJournal();
}

// A field being edited commits as it goes and the model may announce the result: the popover, half taken
// apart, no longer listens.
MenuBarPopover::~MenuBarPopover() {
    disconnect(&m_model, nullptr, this, nullptr);
}

void MenuBarPopover::setVisibleFrameHeight(std::optional<int> height) {
    if (m_visibleFrameHeight != height) {
        m_visibleFrameHeight = height;
        renderListHeight();
    }
}

void MenuBarPopover::renderTexts() {
    const std::string& language = m_model.settings().language;
    const auto title = [](QPushButton* button, const std::string& text) {
        button->setText(qt(text));
        button->setAccessibleName(button->text());
    };
    title(m_openMain, Strings::openApp(language));
    title(m_openSettings, Strings::openSettings(language));
    title(m_togglePause,
          m_model.settings().isPaused ? Strings::resumeMenu(language) : Strings::pauseEverything(language));
    title(m_quit, Strings::quit(language));
    m_working->setToolTip(qt(Strings::readingFiles(language)));
    m_working->setAccessibleName(m_working->toolTip());
}

void MenuBarPopover::renderStatus() {
    const Settings& settings = m_model.settings();
    const std::string& language = settings.language;
    const bool paused = settings.isPaused;
    const QueueReadiness readiness = m_model.readiness();
    const int64_t queued = m_model.queuedCount();
    const auto enabled = std::count_if(m_model.folders().begin(), m_model.folders().end(),
                                       [](const WatchedFolder& folder) { return folder.isEnabled; });

    m_pausedNotice->setText(qt(Strings::pausedNotice(language)));
    m_pausedNotice->setVisible(paused);
    m_statusLine->setText(qt(Strings::menuStatus(enabled, m_model.renamedThisLaunch(), language)));
    m_statusRow->setVisible(!paused);
    const bool busy = m_model.isWorking() || !m_model.workByFolder().empty();
    m_working->setVisible(!paused && busy && readiness.canRun());

    // While paused every other reason is beside the point; otherwise files wait only when the queue cannot
    // run.
    const bool waiting = queued >= 1 && (paused || !readiness.canRun());
    m_waitingLine->setText(qt(Strings::filesWaitingShort(queued, language)));
    m_waitingLine->setVisible(waiting);
    m_waitingReason->setText(qt(readinessReason(readiness, language)));
    // A history that cannot be written is said even with no file waiting: the next one would wait.
    const bool fault = readiness.state == QueueReadiness::Case::waitingForHistory;
    m_waitingReason->setVisible((waiting || fault) && !paused);

    const auto model = m_model.availability().title(language);
    m_modelLine->setText(model ? qt(*model) : QString());
    m_modelLine->setVisible(model.has_value());
}

const std::vector<JournalEntry>& MenuBarPopover::listedEntries() const {
    static const std::vector<JournalEntry> none;
    const RenameJournal& journal = m_model.journal();
    return journal.isRecording() ? journal.entries : none;
}

void MenuBarPopover::renderJournal() {
    {
        // The rows are placed once, when all of them know their entries.
        const QScopedValueRollback placing(m_placing, true);
        const RenameJournal& journal = m_model.journal();
        const bool listed = journal.isRecording() && !journal.isEmpty();
        m_divider->setVisible(listed);
        m_scroll->setVisible(listed);

        const std::vector<JournalEntry>& entries = listedEntries();
        m_shapes.resize(entries.size());
        std::map<Uuid, PopoverHistoryRow*> kept;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const JournalEntry& entry = entries[i];
            // Rows of one layout are of one height: one or two lines of one font each.
            m_shapes[i] = static_cast<int>(PopoverHistoryRow::layoutOf(entry));
            // A row that stays keeps its widgets (and a field being edited its text, cursor and focus); it
            // does nothing when its entry and place are as they were, and only renames its parts when its
            // place moved.
            if (const auto found = m_rows.find(entry.id); found != m_rows.end()) {
                found->second->update(entry, static_cast<int>(i));
                kept.insert(m_rows.extract(found));
            }
        }
        // What is left are the rows of entries that left the journal.
        for (const auto& [id, row] : m_rows) {
            retire(row);
        }
        m_rows = std::move(kept);
    }
    m_placeAgain = false;
    place();
    renderListHeight();
}

void MenuBarPopover::retire(PopoverHistoryRow* row) {
    // The focus stays in the list rather than passing to whichever control follows the row, and a name being
    // typed in the row is committed as the row goes.
    KeptFocus::handOver(row, m_scroll);
    row->settle();
    delete row;
}

void MenuBarPopover::place() {
    if (m_placing) {
        // A scroll bar that moved while the rows were being placed: once more after this pass.
        m_placeAgain = true;
        return;
    }
    const QScopedValueRollback placing(m_placing, true);
    const std::vector<JournalEntry>& entries = listedEntries();
    placeRowsNearView(
        *m_list, entries, m_shapes, m_model.rowNotices(), m_rows, m_placeAgain,
        [&](std::size_t i) {
            return new PopoverHistoryRow(m_model, entries[i], static_cast<int>(i), m_list);
        },
        [&](PopoverHistoryRow* row) { retire(row); });
    orderTabStops();
}

void MenuBarPopover::orderTabStops() {
    orderRowTabStops(m_rows, m_scroll);
}

void MenuBarPopover::renderListHeight() {
    const RenameJournal& journal = m_model.journal();
    const int height = listHeight(m_visibleFrameHeight, journal.count(), m_model.rowNotices().size());
    if (m_scroll->minimumHeight() != height || m_scroll->maximumHeight() != height) {
        m_scroll->setFixedHeight(height);
    }
}

PopoverHistoryRow* MenuBarPopover::row(const Uuid& entryID) const {
    const auto found = m_rows.find(entryID);
    return found == m_rows.end() ? nullptr : found->second;
}

} // namespace orrinel
