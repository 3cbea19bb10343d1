#include "app/Application.h"

#include "app/main_window/MainWindow.h"
#include "app/main_window/ModelActions.h"
#include "app/shell/QuitPath.h"
#include "app/views/LiveFileViewer.h"
#include "app/views/SettingsView.h"
#include "app/views/SymbolIcon.h"

#include <QApplication>

namespace orrinel {

std::unique_ptr<Application> Application::compose(std::unique_ptr<AppModel> made,
                                                  std::function<void()> started) {
    auto composed = std::make_unique<Application>();
    composed->model = std::move(made);
    AppModel* model = composed->model.get();
    composed->qtTranslations = std::make_unique<QtTranslations>();
    composed->qtTranslations->follow(*model);
    model->setFileViewer(std::make_shared<LiveFileViewer>());
    OrrinelApp::Parts parts;
    Application* const whole = composed.get();
    // The window is made later, when first presented.
    parts.mainRootView =
        MainWindow::factory(*model, [model] { return std::make_unique<ModelActions<>>(*model); });
    parts.settingsRootView = SettingsView::rootViewFactory(*model);
    parts.language = [model] { return model->settings().language; };
    parts.gearSymbol = SymbolIcon::icon("gearshape", QApplication::palette());
    // The popover's Quit and Ctrl+Q in the windows take the same way out.
    const auto quit = [whole] {
        if (!whole->model || !whole->model->isQuitting()) {
            quitApplication(whole->model);
        }
    };
    parts.quit = quit;
    composed->app = std::make_unique<OrrinelApp>(std::move(parts));
    OrrinelApp* app = composed->app.get();
    QObject::connect(model, &AppModel::settingsChanged, app, [app] { app->relabelGear(); });
    // A click on the tray icon opens the popover at the icon, and a second click closes it.
    MenuBarPopover::Actions popoverActions;
    popoverActions.openMainWindow = [app] { app->presentMainWindow(); };
    popoverActions.openSettings = [app] { app->openSettings(); };
    popoverActions.quit = quit;
    composed->menuBar = std::make_unique<MenuBarWindow>(*model, std::move(popoverActions));
    MenuBarWindow* menuBar = composed->menuBar.get();
    composed->tray =
        std::make_unique<TrayIcon>(*model, [menuBar](const QRect& icon) { menuBar->toggle(icon); });
    // A first start shows where to begin: with no folder watched yet, the main window opens on the Folders
    // tab's empty state once the welcome closes (a panel often tucks the tray icon away).
    composed->firstRun = std::make_unique<FirstRunPresenter>(*model, [model, app] {
        if (!model->folders().empty()) {
            return;
        }
        app->presentMainWindow();
        if (auto* main = app->mainPresenter().window()->findChild<MainWindow*>()) {
            main->select(MainWindow::Tab::folders);
        }
    });
    FirstRunPresenter* firstRun = composed->firstRun.get();
    model->start(
        [firstRun, started = std::move(started)] {
            firstRun->presentIfNeeded();
            if (started) {
                started();
            }
        },
        [model, app] {
            // Decided from the stored settings, just published: when no tray host can show the icon, or the
            // user switched it off, the main window opens so that the application is never invisible.
            if (!TrayIcon::isAvailable() || !model->settings().showsMenuBarIcon) {
                app->presentMainWindow();
            }
        });
    return composed;
}

} // namespace orrinel
