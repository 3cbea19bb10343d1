#pragma once

#include "app/shell/AppModel.h"
#include "app/shell/OrrinelApp.h"
#include "app/shell/QtTranslations.h"
#include "app/views/FirstRunWindow.h"
#include "app/views/MenuBarWindow.h"
#include "app/views/TrayIcon.h"

#include <functional>
#include <memory>

namespace orrinel {

// The application's object graph, built once on the GUI thread over the given model (the live one, or the
// UI-test composition): the windows, the tray popover, the tray icon and the first-run presenter, then the
// model's start-up. The program and the benchmark of its start-up compose it alike.
struct Application {
    // Declared first: the windows and the first-run presenter use the model, so they go before it.
    std::unique_ptr<AppModel> model;
    // Qt's own dialogs in the model's language.
    std::unique_ptr<QtTranslations> qtTranslations;
    std::unique_ptr<OrrinelApp> app;
    std::unique_ptr<MenuBarWindow> menuBar;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<FirstRunPresenter> firstRun;

    // `started` runs when the start-up routine has ended.
    static std::unique_ptr<Application> compose(std::unique_ptr<AppModel> model,
                                                std::function<void()> started = {});
};

} // namespace orrinel
