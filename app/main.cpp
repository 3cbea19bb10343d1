#include "app/main_window/MainWindow.h"
#include "app/main_window/ModelActions.h"
#include "app/shell/AppModel.h"
#include "app/shell/MenuBarWindow.h"
#include "app/shell/OrrinelApp.h"
#include "app/shell/QuitPath.h"
#include "app/shell/SignalNotifier.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TrayIcon.h"
#include "app/shell/UITestProbe.h"
#include "app/views/FirstRunWindow.h"
#include "app/views/SettingsView.h"
#include "app/views/SymbolIcon.h"
#include "core/foundation/Log.h"
#include "core/model/Orrinel.h"
#include "platform/log/SystemLog.h"

#include <QApplication>
#include <QIcon>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

using namespace orrinel;

// How long a later launch waits for the running instance to bring its main window back.
constexpr std::chrono::milliseconds reopenTimeout{5000};

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The application's object graph, built once on the GUI thread: the live model (or the UI-test composition
// with -OrrinelUITestMode), its start-up, the windows and the tray icon.
struct Application {
    // Declared first: the windows and the first-run presenter use the model, so they go before it.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OrrinelApp> app;
    std::unique_ptr<MenuBarWindow> menuBar;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<FirstRunPresenter> firstRun;
};

std::unique_ptr<Application> composeApplication() {
    auto composed = std::make_unique<Application>();
    composed->model = AppModel::makeLive();
    AppModel* model = composed->model.get();
    OrrinelApp::Parts parts;
    // The main window's buttons reach the settings window through the application, made just below; the
    // window is made later, when first presented.
    Application* const whole = composed.get();
    parts.mainRootView = MainWindow::factory(*model, [model, whole] {
        return std::make_unique<ModelActions<>>(*model, [whole] { whole->app->openSettings(); });
    });
    parts.settingsRootView = SettingsView::rootViewFactory(*model);
    parts.language = [model] { return model->settings().language; };
    parts.gearSymbol = SymbolIcon::icon("gearshape", QApplication::palette());
    composed->app = std::make_unique<OrrinelApp>(std::move(parts));
    OrrinelApp* app = composed->app.get();
    // A click on the tray icon opens the popover at the icon, and a second click closes it.
    MenuBarPopover::Actions popoverActions;
    popoverActions.openMainWindow = [app] { app->presentMainWindow(); };
    popoverActions.openSettings = [app] { app->openSettings(); };
    popoverActions.quit = [whole] {
        if (!whole->model || !whole->model->isQuitting()) {
            quitApplication(whole->model);
        }
    };
    composed->menuBar = std::make_unique<MenuBarWindow>(*model, std::move(popoverActions));
    MenuBarWindow* menuBar = composed->menuBar.get();
    composed->tray =
        std::make_unique<TrayIcon>(*model, [menuBar](const QRect& icon) { menuBar->toggle(icon); });
    composed->firstRun = std::make_unique<FirstRunPresenter>(*model);
    FirstRunPresenter* firstRun = composed->firstRun.get();
    model->start([firstRun] { firstRun->presentIfNeeded(); });
    // Without a tray host the icon cannot be seen: the main window opens so the application is never
    // invisible.
    if (!TrayIcon::isAvailable() || !model->settings().showsMenuBarIcon) {
        app->presentMainWindow();
    }
    return composed;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::installSystemLog(Orrinel::bundleIdentifier);
    QApplication application(argc, argv);
    QApplication::setApplicationName(qtext(Orrinel::name));
    QApplication::setApplicationVersion(qtext(Orrinel::version));
    QApplication::setDesktopFileName(qtext(Orrinel::bundleIdentifier));
    // The application lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::defaultFolder());
    auto role = instance.claim();
    if (role && *role == SingleInstance::Role::secondary) {
        if (instance.requestReopen(reopenTimeout)) {
            return 0;
        }
        // The running instance may have quit meanwhile, freeing its place; otherwise it does not answer.
        role = instance.claim();
        if (role && *role == SingleInstance::Role::secondary) {
            log::error("shell", "{} is already running but did not answer", Orrinel::name);
            return 1;
        }
    }
    if (!role) {
        // Running unguarded could let two instances rename the same files and write the same journal.
        log::error("shell", "cannot make sure only one {} runs: {}", Orrinel::name, role.error().detail);
        return 1;
    }

    const std::unique_ptr<Application> composed = composeApplication();
    AppModel* model = composed->model.get();
    OrrinelApp* app = composed->app.get();
    QObject::connect(&instance, &SingleInstance::reopenRequested, app, [app] {
        log::notice("shell", "reopen requested by another launch");
        app->reopen();
    });
    // End-to-end runs read the windows and press their controls through a probe that only they ask for.
    const auto probe = UITestProbe::openIfWanted(QCoreApplication::arguments(),
                                                 SingleInstance::defaultFolder(), &composed->tray->icon());

    // A logout sends SIGTERM: the file in progress may finish and the journal is saved before the process
    // ends. When the drain did not end in time the engine is still busy: the process ends without tearing
    // the model down under it.
    std::unique_ptr<SignalNotifier> termination;
    if (auto notifier = SignalNotifier::install(SIGTERM)) {
        termination = std::move(notifier).value();
        QObject::connect(termination.get(), &SignalNotifier::delivered, model, [model] {
            if (model->isQuitting()) {
                return;
            }
            model->quit([](bool drainEnded) {
                if (!drainEnded) {
                    std::_Exit(0);
                }
                QCoreApplication::quit();
            });
        });
    } else {
        log::error("shell", "cannot catch SIGTERM: {}", notifier.error().message());
    }
    return QApplication::exec();
}
