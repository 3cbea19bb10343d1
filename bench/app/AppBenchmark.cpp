// What the whole application costs, each figure printed beside its target:
// - start-up: the built program launched in the UI-test mode, from the launch to its tray icon shown (asked
//   through the probe that only that mode opens) and the process still;
// - the History tab and the popover shown with 500 journal entries, in-process over the same composition;
// - resident memory at rest: the program in live mode with 20 watched folders of 500 files each;
// - wake-ups at rest, counted per thread from outside the process (WakeReport.h says how).
// A missed target is printed as missed; the program fails only when a figure could not be taken at all. Run
// from `make bench`; `--rest-seconds=N` sets the window in which wake-ups are counted (60 by default, two of
// the pump's idle intervals).
#include "adapters/system/SystemClock.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "app/Application.h"
#include "app/main_window/HistoryTab.h"
#include "app/main_window/MainWindow.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UITestProbe.h"
#include "bench/app/ProbeClient.h"
#include "bench/app/ProcessReadings.h"
#include "bench/app/ProgramRun.h"
#include "bench/app/WakeReport.h"
#include "core/model/JournalStore.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "harness/Scenario.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orrinel;
using namespace orrinel::bench;
using SteadyClock = std::chrono::steady_clock;

constexpr double startUpTargetMs = 400;
constexpr double showTargetMs = 50;
constexpr double residentTargetMB = 80;
constexpr int watchedFolders = 20;
constexpr int filesPerFolder = 500;
constexpr int journalEntries = 500;
// The model probe looks for a server this often (platform/localmodel/ModelServerProbe.h): the most frequent
// duty the process has at rest, beside the pump's idle interval.
constexpr double modelProbeSeconds = 5.0;
constexpr std::chrono::seconds defaultRest{60};
// Nothing may answer here while the live figures are taken: a model server would make the program work.
constexpr int modelServerPorts[] = {8080, 11434, 1234};

struct Figure {
    std::string what;
    std::string measured;
    std::string target;
    std::optional<bool> met; // none: nothing to compare, or not measured
    std::string note;
};

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string formatted(double value, int decimals, std::string_view unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %.*s", decimals, value, int(unit.size()), unit.data());
    return text;
}

// Runs the event loop until `done` holds, at most `limit`; whether it came to hold. A short timer keeps the
// loop turning, so that a condition met on another thread is seen too.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    QTimer turn;
    turn.start(10);
    while (!done()) {
        if (SteadyClock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until it is about to wait for something to happen, with nothing left to handle: the
// moment the application is idle.
SteadyClock::time_point runUntilIdle() {
    QEventLoop loop;
    SteadyClock::time_point idleAt;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                             &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                                                 idleAt = SteadyClock::now();
                                                 loop.quit();
                                             });
    loop.exec();
    QObject::disconnect(connection);
    return idleAt;
}

// The moment the first frame that paints a widget matching `watched` is finished: its paint event is seen,
// and a queued call made then runs once the whole frame has been painted and flushed.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(std::function<bool(QWidget*)> watched) : m_watched(std::move(watched)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    const std::optional<SteadyClock::time_point>& shown() const { return m_shown; }

    // Runs `act` and gives the milliseconds until the first frame painting the watched widget was shown.
    static std::optional<double> timeToFrame(std::function<bool(QWidget*)> watched,
                                             const std::function<void()>& act) {
        FrameWatch watch(std::move(watched));
        const auto started = SteadyClock::now();
        act();
        if (!spinUntil([&] { return watch.shown().has_value(); }, std::chrono::seconds(10))) {
            return std::nullopt;
        }
        runUntilIdle();
        return millisecondsBetween(started, *watch.shown());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!m_painted && event->type() == QEvent::Paint && object->isWidgetType() &&
            m_watched(static_cast<QWidget*>(object))) {
            m_painted = true;
            QMetaObject::invokeMethod(
                this, [this] { m_shown = SteadyClock::now(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> m_watched;
    bool m_painted = false;
    std::optional<SteadyClock::time_point> m_shown;
};

std::vector<std::string> uiTestArguments() {
    return {"orrinel", std::string(AppModel::uiTestArgument)};
}

JournalEntry journalEntry(int number) {
    JournalEntry made;
    made.id = Uuid::random();
    made.folderID = Scenario::folderID();
    made.originalName = "Scan_2026" + std::to_string(100000 + number) + ".pdf";
    made.newName = "Acme Invoice " + std::to_string(number) + ".pdf";
    made.at = Scenario::now().adding(-60.0 * number);
    made.identity = FileIdentity{"h" + std::to_string(number), "volume"};
    made.kind = number % 3 == 0 ? FileKind::image : FileKind::pdf;
    made.basis = number % 2 == 0 ? NamingBasis::model : NamingBasis::metadata;
    made.confidence = 0.8;
    made.undoState = number % 7 == 0 ? UndoState::undone : UndoState::undoable;
    return made;
}

// In the UI-test mode, launched as the real program, the history is empty; a long one is put where the
// start-up routine loads it from: a history limit of 500 in the settings and 500 entries in the journal
// store.
void seedLongHistory(AppModel& model) {
    Settings settings = model.store()->settings();
    settings.historyLimit = HistoryLimit::fiveHundred;
    model.store()->setSettings(settings);
    std::vector<JournalEntry> entries;
    for (int number = 0; number < journalEntries; ++number) {
        entries.push_back(journalEntry(number));
    }
    model.journalStore()->setLimit(HistoryLimit::fiveHundred);
    model.journalStore()->save(RenameJournal(HistoryLimit::fiveHundred, std::move(entries)));
}

MainWindow* mainWindowOf(Application& composed) {
    if (!composed.app->mainPresenter().window()) {
        composed.app->presentMainWindow();
    }
    QWidget* window = composed.app->mainPresenter().window();
    return window ? window->findChild<MainWindow*>() : nullptr;
}

// In-process, the share of the start-up that is ours: from composing the UI-test application as the program
// does (the libraries loaded and the QApplication made) to the tray icon shown and the event loop idle: the
// start-up routine has ended and the event loop is about to wait.
Figure startUpInProcess() {
    const SteadyClock::time_point composing = SteadyClock::now();
    Figure figure{"  of which composing and starting, in-process", "not measured", "-", std::nullopt, ""};
    bool started = false;
    auto composed = Application::compose(AppModel::makeLive(uiTestArguments(), {}), [&] { started = true; });
    if (!spinUntil([&] { return started; }, std::chrono::seconds(10))) {
        figure.note = "the start-up routine did not end within 10 s";
        return figure;
    }
    const SteadyClock::time_point idle = runUntilIdle();
    const double elapsed = millisecondsBetween(composing, idle);
    figure.measured = formatted(elapsed, 0, "ms");
    figure.note = "the rest is loading the program and its libraries";
    // The next figures compose afresh.
    composed.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return figure;
}

// Whether the program shows itself: its tray icon, or, with no tray host to show it (offscreen), the main
// window the program opens in its place.
bool showsItself(ProbeClient& probe) {
    const auto tray = probe.ask(R"({"op":"tray"})", std::chrono::seconds(5));
    if (!tray || json::boolean(*tray, "visible") != true) {
        return false;
    }
    if (json::boolean(*tray, "available") == true) {
        return true;
    }
    const auto windows = probe.ask(R"({"op":"windows"})", std::chrono::seconds(5));
    const json::Value* listed = windows ? json::field(*windows, "windows") : nullptr;
    if (!listed || !listed->is_array()) {
        return false;
    }
    return std::any_of(listed->begin(), listed->end(), [](const json::Value& window) {
        return json::string(window, "name") == "main" && json::boolean(window, "visible") == true;
    });
}

// The real program launched in the UI-test mode: from the launch to the moment it shows itself (asked through
// the probe that only this mode opens) and then stays still: no thread wakes for 300 ms. The later of the two
// counts. Five launches, each with fresh private folders; the median is the figure.
Figure startUpLaunched(const std::filesystem::path& program) {
    Figure figure{"start-up to tray icon and idle, UI-test (launched)", "not measured",
                  "<= " + formatted(startUpTargetMs, 0, "ms"), std::nullopt, ""};
    std::vector<double> launches;
    std::vector<double> shownAt;
    for (int launch = 0; launch < 5; ++launch) {
        ProgramRun run(program);
        if (!run.start({QString::fromUtf8(AppModel::uiTestArgument.data(),
                                          qsizetype(AppModel::uiTestArgument.size()))})) {
            figure.note = "the program did not start";
            return figure;
        }
        auto probe = ProbeClient::connect(
            run.runtimeHome() /
                (std::string(Orrinel::bundleIdentifier) + std::string(SingleInstance::uiTestSuffix)) /
                UITestProbe::socketName,
            std::chrono::seconds(10));
        if (!probe) {
            figure.note = "the program's UI-test probe never listened";
            return figure;
        }
        const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
        while (!showsItself(*probe)) {
            if (SteadyClock::now() > deadline) {
                figure.note = "the program never showed its tray icon or main window";
                return figure;
            }
        }
        const auto shown = SteadyClock::now();
        const auto still =
            lastWakeBeforeStillness(run.pid(), std::chrono::milliseconds(300), std::chrono::seconds(10));
        if (!still) {
            figure.note = "the program never became still";
            return figure;
        }
        launches.push_back(millisecondsBetween(run.startedAt(), std::max(shown, *still)));
        shownAt.push_back(millisecondsBetween(run.startedAt(), shown));
    }
    const double first = launches.front();
    std::sort(launches.begin(), launches.end());
    std::sort(shownAt.begin(), shownAt.end());
    const double median = launches[launches.size() / 2];
    figure.measured = formatted(median, 0, "ms");
    figure.met = median <= startUpTargetMs;
    figure.note =
        "median of 5 (first " + formatted(first, 0, "ms") + ", slowest " +
        formatted(launches.back(), 0, "ms") + "); shown after " +
        formatted(shownAt[shownAt.size() / 2], 0, "ms") +
        (TrayIcon::isAvailable() ? "" : "; no tray host offscreen: the main window stands for the icon");
    return figure;
}

std::vector<Figure> historyAndPopover() {
    std::vector<Figure> figures;
    Figure history{"History tab shown, 500 entries (first switch)", "not measured",
                   "<= " + formatted(showTargetMs, 0, "ms"), std::nullopt, ""};
    Figure historyAgain{"History tab shown, 500 entries (median of 10 more)", "not measured",
                        "<= " + formatted(showTargetMs, 0, "ms"), std::nullopt, ""};

    auto model = AppModel::makeLive(uiTestArguments(), {});
    seedLongHistory(*model);
    bool started = false;
    auto composed = Application::compose(std::move(model), [&] { started = true; });
    MainWindow* window = mainWindowOf(*composed);
    if (!window || !spinUntil([&] { return started; }, std::chrono::seconds(10))) {
        history.note = "the main window or the start-up routine did not come";
        return {history};
    }
    window->select(MainWindow::Tab::folders);
    // The scenario's own renames come in on top of the seeded history; the hidden tab lists them all and
    // makes the rows within reach of its view.
    HistoryTab* tab = window->historyTab();
    const bool settled = spinUntil(
        [&] {
            return !composed->model->isWorking() && composed->model->journal().count() >= journalEntries &&
                   tab->rowCount() == composed->model->journal().count();
        },
        std::chrono::seconds(20));
    if (!settled) {
        history.note = "the History tab never listed every entry";
        return {history};
    }
    runUntilIdle();
    const auto inHistory = [tab](QWidget* widget) { return widget == tab || tab->isAncestorOf(widget); };
    const auto first = FrameWatch::timeToFrame(inHistory, [&] { window->select(MainWindow::Tab::history); });
    if (first) {
        history.measured = formatted(*first, 1, "ms");
        history.met = *first <= showTargetMs;
        history.note = std::to_string(tab->rowCount()) + " rows, " + std::to_string(tab->madeRowCount()) +
                       " of them made";
    }
    std::vector<double> again;
    for (int round = 0; round < 10; ++round) {
        window->select(MainWindow::Tab::folders);
        runUntilIdle();
        if (const auto shown =
                FrameWatch::timeToFrame(inHistory, [&] { window->select(MainWindow::Tab::history); })) {
            again.push_back(*shown);
        }
    }
    if (!again.empty()) {
        std::sort(again.begin(), again.end());
        const double median = again[again.size() / 2];
        historyAgain.measured = formatted(median, 1, "ms");
        historyAgain.met = median <= showTargetMs;
        historyAgain.note = "slowest " + formatted(again.back(), 1, "ms");
    }
    figures.push_back(history);
    figures.push_back(historyAgain);

    // The popover, opened by a click on the tray icon at the top right of the screen, with the main window
    // closed as it is at rest; it listed all 500 entries while it was hidden, and made the rows near its
    // view.
    Figure popover{"popover shown, 500 entries (first click)", "not measured",
                   "<= " + formatted(showTargetMs, 0, "ms"), std::nullopt, ""};
    Figure popoverAgain{"popover shown, 500 entries (median of 10 more)", "not measured",
                        "<= " + formatted(showTargetMs, 0, "ms"), std::nullopt, ""};
    MenuBarWindow* menuBar = composed->menuBar.get();
    composed->app->mainPresenter().window()->close();
    const bool rowsMade =
        spinUntil([&] { return menuBar->popover()->rowCount() == composed->model->journal().count(); },
                  std::chrono::seconds(20));
    runUntilIdle();
    const QRect icon(QGuiApplication::primaryScreen()->geometry().right() - 40, 0, 22, 22);
    const auto inPopover = [menuBar](QWidget* widget) { return widget->window() == menuBar; };
    if (const auto first = FrameWatch::timeToFrame(inPopover, [&] { menuBar->toggle(icon); });
        first && rowsMade) {
        popover.measured = formatted(*first, 1, "ms");
        popover.met = *first <= showTargetMs;
        popover.note = std::to_string(menuBar->popover()->rowCount()) + " rows, " +
                       std::to_string(menuBar->popover()->madeRowCount()) + " of them made";
    } else {
        popover.note = rowsMade ? "the popover never showed" : "the popover never listed every entry";
    }
    std::vector<double> reopened;
    for (int round = 0; round < 10 && popover.met.has_value(); ++round) {
        menuBar->hide();
        runUntilIdle();
        if (const auto shown = FrameWatch::timeToFrame(inPopover, [&] { menuBar->open(icon); })) {
            reopened.push_back(*shown);
        }
    }
    if (!reopened.empty()) {
        std::sort(reopened.begin(), reopened.end());
        const double median = reopened[reopened.size() / 2];
        popoverAgain.measured = formatted(median, 1, "ms");
        popoverAgain.met = median <= showTargetMs;
        popoverAgain.note = "slowest " + formatted(reopened.back(), 1, "ms");
    }
    menuBar->hide();
    figures.push_back(popover);
    figures.push_back(popoverAgain);
    return figures;
}

// The loopback ports of the model servers the program looks for that accept a connection.
std::vector<int> answeringModelServers() {
    std::vector<int> answering;
    for (const int port : modelServerPorts) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            continue;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool accepted = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!accepted && errno == EINPROGRESS) {
            pollfd wait{socket, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            accepted = ::poll(&wait, 1, 500) == 1 &&
                       ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(socket);
        if (accepted) {
            answering.push_back(port);
        }
    }
    return answering;
}

// Twenty watched folders of 500 files each, put in the program's own user-defaults file through the store as
// the application itself writes it. Each folder is added as the new-folder sheet adds one whose existing
// files are skipped: the files are older than their folder, so at start-up the program looks at each, leaves
// it alone, and then has nothing to do. (Renaming 10,000 existing files is work, not rest.)
void seedWatchedFolders(const ProgramRun& run) {
    auto defaults =
        std::make_shared<UserDefaultsStorage>(run.configHome() / Orrinel::bundleIdentifier / "defaults.json");
    OrrinelStore store(defaults, "en");
    Settings settings = store.settings();
    settings.hasSeenFirstRunNotice = true;
    store.setSettings(settings);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    const char* kinds[] = {".pdf", ".jpg", ".txt", ".png", ".docx"};
    LiveFolderAccess access;
    SystemClock clock;
    for (int folderNumber = 0; folderNumber < watchedFolders; ++folderNumber) {
        const std::filesystem::path folder =
            run.home() / "watched" / ("Folder " + std::to_string(folderNumber));
        std::filesystem::create_directories(folder);
        for (int fileNumber = 0; fileNumber < filesPerFolder; ++fileNumber) {
            const std::filesystem::path file =
                folder / ("Document " + std::to_string(fileNumber) + kinds[fileNumber % 5]);
            std::ofstream(file) << "file " << fileNumber << " of folder " << folderNumber << "\n";
            std::filesystem::last_write_time(file, old);
        }
        auto made = access.makeFolder(folder, clock.now());
        if (made) {
            made->renamesExistingFiles = false;
        }
        if (!made || !store.addFolder(*made)) {
            throw std::runtime_error("cannot add a watched folder through the store");
        }
    }
}

struct LiveFigures {
    std::vector<Figure> figures;
    WakeReport wakes;
};

// The real program in live mode over the seeded folders: its resident memory once at rest, then its wake-ups
// over the rest window.
LiveFigures liveAtRest(const std::filesystem::path& program, std::chrono::seconds rest) {
    LiveFigures result;
    Figure memory{"resident memory at rest, 20 folders x 500 files (live)", "not measured",
                  "<= " + formatted(residentTargetMB, 0, "MB"), std::nullopt, ""};
    Figure wakes{"wake-ups at rest (live), whole process", "not measured", "-", std::nullopt, ""};
    // One wake-up per look for a model server is the most the target allows any one duty, and each duty wakes
    // a thread of its own; a window holds one more than its length in intervals when they fall just so.
    const double allowedPerMinute = 60.0 / modelProbeSeconds;
    Figure busiest{"wake-ups at rest (live), busiest thread", "not measured",
                   "<= " + formatted(allowedPerMinute, 0, "/min"), std::nullopt, ""};
    const std::vector<int> servers = answeringModelServers();
    std::string serverNote = "no model server answered on 127.0.0.1:8080/11434/1234";
    if (!servers.empty()) {
        serverNote = "a server answered on 127.0.0.1 port";
        for (const int port : servers) {
            serverNote += " " + std::to_string(port);
        }
        serverNote += ": figures taken with it";
    }

    ProgramRun run(program);
    seedWatchedFolders(run);
    if (!run.start({})) {
        memory.note = "the program did not start";
        result.figures = {memory, wakes, busiest};
        return result;
    }
    // At rest: six seconds, longer than the pump's busy interval, in which all its threads used at most 30 ms
    // of processor time (a look for a model server costs well under that).
    const auto settled = waitUntilAtRest(run.pid(), std::chrono::seconds(6), 3, std::chrono::seconds(120));
    if (!settled) {
        memory.note = "the program never came to rest within 120 s";
        result.figures = {memory, wakes, busiest};
        std::cerr << run.errorOutput();
        return result;
    }
    if (const auto resident = residentKilobytes(run.pid())) {
        const double megabytes = double(*resident) / 1024.0;
        memory.measured = formatted(megabytes, 1, "MB");
        memory.met = megabytes <= residentTargetMB;
        uint64_t helpers = 0;
        const std::vector<pid_t> children = childrenOf(run.pid());
        for (const pid_t child : children) {
            helpers += residentKilobytes(child).value_or(0);
        }
        memory.note = "at rest after " + formatted(double(settled->count()) / 1000.0, 1, "s") + "; " +
                      std::to_string(children.size()) +
                      " content reader(s) beside it: " + formatted(double(helpers) / 1024.0, 1, "MB");
    }

    result.wakes = WakeReport::sample(run.pid(), rest);
    if (result.wakes.seconds > 0) {
        wakes.measured = formatted(result.wakes.wakesPerMinute(), 1, "/min");
        wakes.note = std::to_string(result.wakes.switches()) + " voluntary switches in " +
                     formatted(result.wakes.seconds, 0, "s") + "; " + serverNote;
        const auto most = std::max_element(result.wakes.threads.begin(), result.wakes.threads.end(),
                                           [](const WakeReport::Thread& a, const WakeReport::Thread& b) {
                                               return a.wakes.size() < b.wakes.size();
                                           });
        if (most != result.wakes.threads.end()) {
            const double perMinute = double(most->wakes.size()) * 60.0 / result.wakes.seconds;
            const auto allowed = std::size_t(result.wakes.seconds / modelProbeSeconds) + 1;
            busiest.measured = formatted(perMinute, 1, "/min");
            busiest.met = most->wakes.size() <= allowed;
            busiest.note =
                "thread " + std::to_string(most->tid) + " (" + most->name + "); every thread below";
        }
    }
    run.stop();
    result.figures = {memory, wakes, busiest};
    return result;
}

void print(const std::vector<Figure>& figures) {
    std::printf("%-58s %14s %12s  %s\n", "figure", "measured", "target", "");
    for (const Figure& figure : figures) {
        const char* verdict = !figure.met ? "" : *figure.met ? "met" : "MISSED";
        std::printf("%-58s %14s %12s  %-6s %s\n", figure.what.c_str(), figure.measured.c_str(),
                    figure.target.c_str(), verdict, figure.note.c_str());
    }
}

void printWakes(const WakeReport& report) {
    if (report.seconds <= 0) {
        return;
    }
    std::printf("\nthreads at rest over %.0f s (%d started, %d ended meanwhile):\n", report.seconds,
                report.threadsStarted, report.threadsEnded);
    std::printf("  %8s %-16s %9s %6s %10s  %s\n", "tid", "name", "switches", "wakes", "shortest",
                "woke at (s)");
    for (const WakeReport::Thread& thread : report.threads) {
        std::string times;
        for (std::size_t i = 0; i < thread.wakes.size() && i < 14; ++i) {
            times += formatted(thread.wakes[i], 1, "");
        }
        if (thread.wakes.size() > 14) {
            times += "...";
        }
        const auto shortest = thread.shortestPeriod();
        std::printf("  %8d %-16s %9llu %6zu %10s  %s\n", int(thread.tid), thread.name.c_str(),
                    static_cast<unsigned long long>(thread.switches), thread.wakes.size(),
                    shortest ? formatted(*shortest, 1, "s").c_str() : "-", times.c_str());
    }
}

std::chrono::seconds restWindow(int argc, char** argv) {
    constexpr std::string_view option = "--rest-seconds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(option)) {
            return std::chrono::seconds(std::max(1, std::atoi(argv[i] + option.size())));
        }
    }
    return defaultRest;
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<Figure> figures;
    figures.push_back(startUpLaunched(ORRINEL_PROGRAM));
    figures.push_back(startUpInProcess());
    for (Figure& figure : historyAndPopover()) {
        figures.push_back(std::move(figure));
    }
    LiveFigures live = liveAtRest(ORRINEL_PROGRAM, restWindow(argc, argv));
    for (Figure& figure : live.figures) {
        figures.push_back(std::move(figure));
    }

    print(figures);
    printWakes(live.wakes);
    const bool allTaken = std::all_of(figures.begin(), figures.end(),
                                      [](const Figure& figure) { return figure.measured != "not measured"; });
    return allTaken ? 0 : 1;
}
