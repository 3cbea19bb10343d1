#include "app/Application.h"
#include "app/shell/AppModel.h"
#include "app/shell/SignalNotifier.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UITestProbe.h"
#include "core/foundation/Log.h"
#include "core/model/Orrinel.h"
#include "core/model/Strings.h"
#include "platform/log/SystemLog.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrinel;

// How long a later launch waits for the running instance to bring its main window back.
constexpr std::chrono::milliseconds reopenTimeout{5000};

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> environmentValue(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

// Started where no window can show (over SSH, from a service): one line in the session's language and
// status 1.
[[noreturn]] void exitWithoutDesktop() {
    const std::string line = Strings::needsDesktopSession(Strings::systemLanguage(environmentValue)) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt aborts with a core dump when no platform plugin can start (a display that is named but cannot be
// reached). While the application object is made, its messages are held: a fatal one becomes the one line
// of exitWithoutDesktop, and the others reach the usual handler once the display is up.
class DisplayGuard {
public:
    DisplayGuard() : m_previous(qInstallMessageHandler(&DisplayGuard::hold)) {}
    ~DisplayGuard() {
        qInstallMessageHandler(m_previous);
        for (const Held& message : held()) {
            const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                             message.category.c_str());
            if (m_previous) {
                m_previous(message.type, context, message.text);
            } else {
                std::fprintf(stderr, "%s\n",
                             qPrintable(qFormatLogMessage(message.type, context, message.text)));
            }
        }
        held().clear();
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // Whether the environment names anything to show windows on; Qt would otherwise fail to start.
    static bool displayNamed() {
        return environmentValue("DISPLAY") || environmentValue("WAYLAND_DISPLAY") ||
               environmentValue("QT_QPA_PLATFORM");
    }

private:
    struct Held {
        QtMsgType type;
        std::string file;
        int line;
        std::string function;
        std::string category;
        QString text;
    };

    static std::vector<Held>& held() {
        static std::vector<Held> messages;
        return messages;
    }

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            exitWithoutDesktop();
        }
        held().push_back(Held{type, context.file ? context.file : "", context.line,
                              context.function ? context.function : "",
                              context.category ? context.category : "", text});
    }

    QtMessageHandler m_previous;
};

} // namespace

int main(int argc, char* argv[]) {
    platform::installSystemLog(Orrinel::bundleIdentifier);
    if (!DisplayGuard::displayNamed()) {
        exitWithoutDesktop();
    }
    std::optional<DisplayGuard> guard(std::in_place);
    QApplication application(argc, argv);
    guard.reset();
    QApplication::setApplicationName(qtext(Orrinel::name));
    QApplication::setApplicationVersion(qtext(Orrinel::version));
    QApplication::setDesktopFileName(qtext(Orrinel::bundleIdentifier));
    // The application lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The UI-test mode runs over made-up files: it has a place of its own, so that it never brings the real
    // instance's windows forward, nor the real program its windows.
    const bool uiTest = QCoreApplication::arguments().contains(qtext(AppModel::uiTestArgument));
    const std::string place = uiTest ? SingleInstance::uiTestFolder() : SingleInstance::defaultFolder();
    SingleInstance instance(place);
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
    const auto probe =
        UITestProbe::openIfWanted(QCoreApplication::arguments(), place, &composed->tray->icon());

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
