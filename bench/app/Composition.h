#pragma once

#include "app/shell/AppModel.h"
#include "app/shell/MenuBarWindow.h"
#include "app/shell/OrrinelApp.h"
#include "app/shell/TrayIcon.h"
#include "app/views/FirstRunWindow.h"

#include <functional>
#include <memory>

namespace orrinel::bench {

// The program's object graph, composed as app/main.cpp composes it, over a model of the caller's choice: the
// windows, the popover, the tray icon, the first-run presenter, then the start-up routine. Only the popover's
// Quit does nothing here: the benchmark never presses it.
struct Composition {
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OrrinelApp> app;
    std::unique_ptr<MenuBarWindow> menuBar;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<FirstRunPresenter> firstRun;

    // `started` runs when the start-up routine has ended.
    static std::unique_ptr<Composition> compose(std::unique_ptr<AppModel> model,
                                                std::function<void()> started = {});
};

} // namespace orrinel::bench
