#include "app/Application.h"
#include "app/shell/AppModel.h"
#include "app/shell/SignalNotifier.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UITestProbe.h"
#include "core/foundation/Log.h"
#include "core/model/Orrinel.h"
#include "platform/log/SystemLog.h"

#include <QApplication>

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

    const std::unique_ptr<Application> composed = Application::compose(AppModel::makeLive());
    AppModel* model = composed->model.get();
    OrrinelApp* app = composed->app.get();
    QObject::connect(&instance, &SingleInstance::reopenRequested, app, [app] {
        log::notice("shell", "reopen requested by another launch");
        app->reopen();
    });
    // End-to-end runs read the windows and press their controls through a probe that only they ask for.
    const auto probe = UITestProbe::openIfWanted(QCoreApplication::arguments(),
                                                 SingleInstance::defaultFolder(), &composed->tray->icon());

    // A logout sends SIGTERM: the file in progress is given up or finishes its rename, and the journal is
    // saved before the process ends. When the drain did not end in time the engine is still busy: the process
    // ends without tearing the model down under it.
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
