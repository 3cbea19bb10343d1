#pragma once

#include "app/shell/AppModel.h"
#include "app/shell/WindowPresenter.h"

#include <QWidget>

#include <memory>
#include <string_view>

class QTabWidget;

namespace orrinel {

class FoldersTab;
class HistoryTab;
class MainWindowActions;

// The main window's view: the Folders and History tabs. It reads the model and starts its operations through
// `actions`; it keeps no copy of the model's data beyond the drafts being edited.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum class Tab { folders, history };

    MainWindow(AppModel& model, std::unique_ptr<MainWindowActions> actions, Tab selection = Tab::folders,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 420;

    static std::string_view rawValue(Tab tab) { return tab == Tab::folders ? "folders" : "history"; }

    // The root view the main window's presenter makes on its first present.
    static WindowPresenter::RootViewFactory
    factory(AppModel& model, std::function<std::unique_ptr<MainWindowActions>()> actions);

    Tab selection() const;
    void select(Tab tab);
    QTabWidget* tabs() const { return m_tabs; }
    FoldersTab* foldersTab() const { return m_folders; }
    HistoryTab* historyTab() const { return m_history; }
    MainWindowActions& actions() const { return *m_actions; }

    // Takes the proposer's availability into the model when it changed.
    void refreshAvailability();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderTexts();

    AppModel& m_model;
    std::unique_ptr<MainWindowActions> m_actions;
    QTabWidget* m_tabs;
    FoldersTab* m_folders;
    HistoryTab* m_history;
};

} // namespace orrinel
