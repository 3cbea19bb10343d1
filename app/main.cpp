#include "app/shell/OrrinelApp.h"
#include "app/shell/SignalNotifier.h"
#include "app/shell/SingleInstance.h"
#include "core/foundation/Log.h"
#include "core/model/Orrinel.h"
#include "platform/log/SystemLog.h"

#include <QApplication>
#include <QIcon>
#include <QTabWidget>

#include <chrono>
#include <csignal>
#include <memory>

namespace {

using namespace orrinel;

// How long a later launch waits for the running instance to bring its main window back.
constexpr std::chrono::milliseconds reopenTimeout{5000};

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The application's object graph, built once on the GUI thread. The one place where the live model joins:
// `AppModel::makeLive` (or the UI-test composition with -OrrinelUITestMode) goes here, its start-up runs
// after it, and the root views below become the main window, the settings view and their model.
std::unique_ptr<OrrinelApp> composeApplication() {
    OrrinelApp::Parts parts;
    // Until the main window's views exist, an empty tab bar carries the settings gear.
    parts.mainRootView = [] { return new QTabWidget; };
    parts.settingsRootView = [] { return new QWidget; };
    parts.language = [] { return std::string("en"); };
    parts.gearSymbol = QIcon::fromTheme("preferences-system");
    auto app = std::make_unique<OrrinelApp>(std::move(parts));
    // No tray icon yet: the main window opens at launch so the application is never invisible.
    app->presentMainWindow();
    return app;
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

    std::unique_ptr<SignalNotifier> termination;
    if (auto notifier = SignalNotifier::install(SIGTERM)) {
        termination = std::move(notifier).value();
        QObject::connect(termination.get(), &SignalNotifier::delivered, &application,
                         &QCoreApplication::quit);
    } else {
        log::error("shell", "cannot catch SIGTERM: {}", notifier.error().message());
    }

    const std::unique_ptr<OrrinelApp> app = composeApplication();
    QObject::connect(&instance, &SingleInstance::reopenRequested, app.get(), [&app] {
        log::notice("shell", "reopen requested by another launch");
        app->reopen();
    });
    return QApplication::exec();
}
