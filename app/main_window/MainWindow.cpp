/*
 * Puts the Folders and History tabs in one window and keeps their titles in the language of the
 * settings. The constructor fills the tab widget and only then selects a tab and writes the
 * titles, which are rewritten at each settings change. Both tabs hold a reference to the one
 * actions object this window owns, so it must outlive them.
 */
#include "app/main_window/MainWindow.h"

#include "app/main_window/FoldersTab.h"
#include "app/main_window/HistoryTab.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/ViewStyle.h"
#include "core/model/NameProposer.h"
#include "core/model/Strings.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace orrinel {

using ViewStyle::qt;

MainWindow::MainWindow(AppModel& model, std::unique_ptr<MainWindowActions> actions, Tab selection,
                       QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions)) {
    setObjectName("main-window");
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_folders = new FoldersTab(m_model, *m_actions);
    m_history = new HistoryTab(m_model, *m_actions);
    // Folders goes in first and gets index 0, History index 1; selection(), select() and
    // renderTexts() rely on that order.
    for (QWidget* tab : {static_cast<QWidget*>(m_folders), static_cast<QWidget*>(m_history)}) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 12, 0, 0);
        pageLayout->addWidget(tab);
        m_tabs->addTab(page, QString());
    }
    layout->addWidget(m_tabs);
    select(selection);
    renderTexts();
    connect(&m_model, &AppModel::settingsChanged, this, [this] { renderTexts(); });
}

MainWindow::~MainWindow() {
    // The tabs go first: a name being edited commits as its field goes, through the actions held here.
    delete m_tabs;
}

// The model is captured by reference and must outlive the factory. Each call makes a new actions
// object and a window without a parent, which the caller must take over.
WindowPresenter::RootViewFactory
MainWindow::factory(AppModel& model, std::function<std::unique_ptr<MainWindowActions>()> actions) {
    return [&model, actions = std::move(actions)]() -> QWidget* { return new MainWindow(model, actions()); };
}

MainWindow::Tab MainWindow::selection() const {
    return m_tabs->currentIndex() == 1 ? Tab::history : Tab::folders;
}

void MainWindow::select(Tab tab) {
    m_tabs->setCurrentIndex(tab == Tab::history ? 1 : 0);
}

void MainWindow::renderTexts() {
    const std::string& language = m_model.settings().language;
    m_tabs->setTabText(0, qt(Strings::foldersTab(language)));
    m_tabs->setTabText(1, qt(Strings::historyTab(language)));
}

// Without a proposer the model keeps the availability it had.
void MainWindow::refreshAvailability() {
    if (const auto& proposer = m_model.proposer()) {
        // setAvailability announces only a change.
        m_model.setAvailability(proposer->availability());
    }
}

// Availability is read again at each show, since nothing here polls it in between.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshAvailability();
}

} // namespace orrinel
