// The real program in its UI-test mode on a real X display with a window manager and a tray host: what a
// person sees after clicking the tray icon, checked against the scenario's state dump, and one undo and one
// typed rename made with the pointer and the keyboard. Every step leaves a screenshot of the whole screen.
#include "ProbeClient.h"
#include "ScenarioDump.h"
#include "XSession.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Strings.h"
#include "tests/support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace orrinel {
namespace {

using namespace orrinel::testing;

struct ScenarioRun {
    std::string scenario;
    std::string language;
    // The real program runs on the same desktop first, over private folders with its tray icon switched off.
    bool besideLive = false;
};

// All twelve scenarios in English; in French and German a handful that together show every banner, the
// paused and the switched-off history, and names with unusual characters; and one run beside the real
// program.
std::vector<ScenarioRun> runs() {
    std::vector<ScenarioRun> all;
    for (const char* scenario :
         {"ordinary-downloads", "nothing-to-go-on", "apple-intelligence-off", "still-writing", "collisions",
          "on-battery", "photographs", "photographs-described", "too-hot", "history-off", "hostile-names",
          "paused"}) {
        all.push_back({scenario, "en"});
    }
    for (const char* scenario : {"ordinary-downloads", "apple-intelligence-off", "paused", "too-hot"}) {
        all.push_back({scenario, "fr"});
    }
    for (const char* scenario : {"ordinary-downloads", "on-battery", "history-off", "hostile-names"}) {
        all.push_back({scenario, "de"});
    }
    all.push_back({"ordinary-downloads", "en", true});
    return all;
}

std::string runName(const ScenarioRun& run) {
    return run.scenario + "-" + run.language + (run.besideLive ? "-beside-live" : "");
}

void PrintTo(const ScenarioRun& run, std::ostream* out) {
    *out << runName(run);
}

constexpr int settleLimitMs = 10000;

class EndToEnd : public ::testing::TestWithParam<ScenarioRun> {
protected:
    void SetUp() override {
        if (!XSession::serverInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed, so there is no display to run the program on; "
                            "scripts/install-deps installs it";
        }
        if (const auto missing = XSession::missingTool()) {
            FAIL() << *missing << " is not installed; scripts/install-deps installs it";
        }
        static int argc = 1;
        static char name[] = "end-to-end";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            m_core = std::make_unique<QCoreApplication>(argc, argv);
        }
        m_folder = std::string(ORRINEL_SCREENSHOTS) + "/" + folderName();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);

        const auto failure = m_session.start(m_folder);
        ASSERT_FALSE(failure.has_value()) << *failure;
        if (GetParam().besideLive) {
            launchLive();
            if (HasFatalFailure()) {
                return;
            }
        }
        launch();
        ASSERT_TRUE(m_probe.connect(socketPath("uitest-probe", true), 20000))
            << "the program opened no UI-test probe; its log: " << m_folder << "/orrinel.log";
    }

    void TearDown() override {
        for (const auto& [program, log] :
             {std::pair{m_program.get(), "orrinel.log"}, std::pair{m_live.get(), "orrinel-live.log"}}) {
            if (!program || program->state() != QProcess::Running) {
                continue;
            }
            ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
            EXPECT_TRUE(program->waitForFinished(20000)) << "the program did not quit on SIGTERM";
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program->exitCode(), 0) << "see " << m_folder << "/" << log;
        }
    }

    QProcessEnvironment environment() {
        QProcessEnvironment environment = m_session.environment();
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_home.makeFolder("runtime")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(m_home.makeFolder("config")));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(m_home.makeFolder("data")));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString(m_home.makeFolder("cache")));
        environment.insert("TZ", "UTC");
        return environment;
    }

    void launch() {
        const ScenarioRun& run = GetParam();
        QProcessEnvironment environment = this->environment();
        environment.insert("ORRINEL_SCENARIO", QString::fromStdString(run.scenario));
        environment.insert("ORRINEL_LANGUAGE", QString::fromStdString(run.language));
        prepare(environment);
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(environment);
        m_program->setProcessChannelMode(QProcess::MergedChannels);
        m_program->setStandardOutputFile(QString::fromStdString(m_folder + "/orrinel.log"));
        m_program->start(ORRINEL_PROGRAM, {"-OrrinelUITestMode"});
        ASSERT_TRUE(m_program->waitForStarted(10000));
    }

    // What a kind of run adds to the program's environment, and the folder of its screenshots and logs.
    virtual void prepare(QProcessEnvironment&) {}
    virtual std::string folderName() const { return runName(GetParam()); }

    // The real program over the run's private folders, its welcome already seen and its tray icon switched
    // off, with the probe a live run asks for. Once it has read its settings it shows its main window.
    void launchLive() {
        {
            const std::filesystem::path defaults =
                std::filesystem::path(m_home / "config") / Orrinel::bundleIdentifier / "defaults.json";
            OrrinelStore store(std::make_shared<UserDefaultsStorage>(defaults), GetParam().language);
            Settings settings = store.settings();
            settings.hasSeenFirstRunNotice = true;
            settings.showsMenuBarIcon = false;
            settings.language = GetParam().language;
            store.setSettings(settings);
        }
        m_live = std::make_unique<QProcess>();
        m_live->setProcessEnvironment(environment());
        m_live->setProcessChannelMode(QProcess::MergedChannels);
        m_live->setStandardOutputFile(QString::fromStdString(m_folder + "/orrinel-live.log"));
        m_live->start(ORRINEL_PROGRAM, {"-OrrinelLiveProbe"});
        ASSERT_TRUE(m_live->waitForStarted(10000));
        ASSERT_TRUE(m_liveProbe.connect(socketPath("uitest-probe"), 20000))
            << "the real program opened no probe; its log: " << m_folder << "/orrinel-live.log";
        // Decided from the stored settings, not the defaults: no icon, so the main window is the way in.
        const QDeadlineTimer deadline(settleLimitMs);
        std::optional<ScreenState> live;
        while (!deadline.hasExpired()) {
            live = m_liveProbe.screen();
            if (live && live->window("main") && live->shows("no-folders", "main")) {
                break;
            }
            QThread::msleep(50);
        }
        ASSERT_TRUE(live && live->window("main")) << "with its icon off the real program showed no window";
        const auto tray = m_liveProbe.tray();
        ASSERT_TRUE(tray);
        EXPECT_TRUE(tray->available) << "the desktop has a tray host";
        EXPECT_FALSE(tray->visible) << "the icon was switched off";
        shot("live-main-window");
    }

    // A socket in the real program's place, or with `uiTest` in the UI-test mode's own place beside it.
    std::string socketPath(std::string_view name, bool uiTest = false) const {
        return m_home / ("runtime/" + std::string(Orrinel::bundleIdentifier) + (uiTest ? ".uitest" : "") +
                         "/" + std::string(name));
    }

    // The whole screen at a step of the run.
    std::string shot(const std::string& step) {
        const std::string path = m_folder + "/" + std::to_string(++m_shots) + "-" + step + ".png";
        EXPECT_TRUE(m_session.screenshot(path)) << "no screenshot " << path;
        return path;
    }

    // For a failing check: a screenshot named in the message, and the texts the program showed last.
    std::string failed() {
        return "\nscreenshot: " + shot("failure") + "\nthe program showed:\n" + m_seen.describe() +
               "the scenario's dump:\n" + m_dump.text;
    }

    // Waits until the program shows what is wanted (it works in the background), keeping the last state seen.
    bool waitFor(const std::function<bool(const ScreenState&)>& wanted, int milliseconds = settleLimitMs) {
        const QDeadlineTimer deadline(milliseconds);
        for (;;) {
            if (auto screen = m_probe.screen()) {
                m_seen = std::move(*screen);
                if (wanted(m_seen)) {
                    return true;
                }
            }
            if (deadline.hasExpired() || m_program->state() != QProcess::Running) {
                return false;
            }
            QThread::msleep(50);
        }
    }

    // A click where the control is on the screen, as a person's pointer would make it.
    bool clickOn(std::string_view name, std::string_view window = {}) {
        const json::Value* node = m_seen.find(name, window);
        return node && m_session.click(ScreenState::geometry(*node).center());
    }

    // Clicks the control until what it opens shows. On a loaded machine a popup just shown once let the first
    // click go by (it stayed open and nothing opened); a person would click again. Once the control is gone,
    // the click was taken, and what it opens is waited for.
    bool clickUntil(std::string_view name, const std::function<bool(const ScreenState&)>& opened) {
        const auto taken = [&](const ScreenState& s) { return opened(s) || !s.shows(name); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!clickOn(name) || waitFor(taken, settleLimitMs / 3)) {
                return waitFor(opened);
            }
        }
        return false;
    }

    void checkPopover();
    void checkFoldersTab();
    void checkHistoryTab(std::string_view prefix, std::string_view window);
    void undoTheNewest();
    void renameByHand();
    void quitTheLiveProgramByKeyboard();

    TemporaryFolder m_home;
    std::unique_ptr<QCoreApplication> m_core;
    std::string m_folder;
    XSession m_session;
    std::unique_ptr<QProcess> m_program;
    ProbeClient m_probe;
    std::unique_ptr<QProcess> m_live;
    ProbeClient m_liveProbe;
    ScreenState m_seen;
    ScenarioDump m_dump;
    std::vector<ScenarioDump::Entry> m_rows; // the history as the window lists it, newest first
    int m_shots = 0;
};

// The popover: paused notice or status line, the model line, and one row per journal entry.
void EndToEnd::checkPopover() {
    const std::string& language = GetParam().language;
    if (m_dump.paused) {
        ASSERT_TRUE(waitFor([&](const ScreenState& s) { return s.shows("paused-notice"); })) << failed();
        EXPECT_EQ(m_seen.text("paused-notice"), Strings::pausedNotice(language)) << failed();
        EXPECT_FALSE(m_seen.shows("status-line")) << failed();
    } else {
        // "Watching 1 folder · 3 renamed": the count of renames is the dump's.
        const std::string renamed = "· " + std::to_string(m_dump.renamed) + " ";
        ASSERT_TRUE(waitFor([&](const ScreenState& s) {
            return s.text("status-line").find(renamed) != std::string::npos;
        })) << "status line without \""
            << renamed << "\"" << failed();
        EXPECT_EQ(m_seen.text("status-line"),
                  Strings::menuStatus(static_cast<int64_t>(m_dump.folders.size()), m_dump.renamed, language))
            << failed();
    }
    if (m_dump.model) {
        EXPECT_EQ(m_seen.text("popover-model"), m_dump.model->title) << failed();
    } else {
        EXPECT_FALSE(m_seen.shows("popover-model")) << failed();
    }
    checkHistoryTab("popover-", "");
}

// The Folders tab: the readiness and model banners as the dump words them, and the watched folders.
void EndToEnd::checkFoldersTab() {
    ASSERT_TRUE(waitFor([&](const ScreenState& s) {
        return s.shows("folder-name-0", "main") || s.shows("no-folders", "main");
    })) << failed();
    // The banners follow the engine's work: wait for the count the dump has.
    if (m_dump.readiness) {
        const ScenarioDump::Banner& banner = *m_dump.readiness;
        EXPECT_TRUE(waitFor([&](const ScreenState& s) {
            return s.text("readiness-count", "main") == banner.count.value_or("");
        })) << failed();
        EXPECT_EQ(m_seen.text("readiness-banner", "main"), banner.title) << failed();
        for (const std::string& detail : banner.details) {
            EXPECT_TRUE(m_seen.showsText(detail, "main")) << "no line \"" << detail << "\"" << failed();
        }
        EXPECT_EQ(m_seen.shows("resume-everything", "main"), banner.kind == "paused") << failed();
        EXPECT_EQ(m_seen.shows("rename-on-battery", "main"), banner.kind == "power") << failed();
    } else {
        EXPECT_FALSE(m_seen.shows("readiness-banner", "main")) << failed();
    }
    if (m_dump.model) {
        EXPECT_EQ(m_seen.text("model-banner", "main"), m_dump.model->title) << failed();
        for (const std::string& detail : m_dump.model->details) {
            EXPECT_TRUE(m_seen.showsText(detail, "main")) << "no line \"" << detail << "\"" << failed();
        }
        EXPECT_EQ(m_seen.shows("open-system-settings", "main"), m_dump.model->hasButton) << failed();
    } else {
        EXPECT_FALSE(m_seen.shows("model-banner", "main")) << failed();
    }
    for (std::size_t i = 0; i < m_dump.folders.size(); ++i) {
        EXPECT_EQ(m_seen.text("folder-name-" + std::to_string(i), "main"), m_dump.folders[i]) << failed();
    }
    EXPECT_FALSE(m_seen.shows("folder-name-" + std::to_string(m_dump.folders.size()), "main")) << failed();
}

// The rows of a history list (the History tab's, or the popover's with the prefix "popover-"), or the line
// that stands in for them. The rows are the dump's history entries, matched by their old names: the program
// takes settled files in the order of their paths where the dump plans them in the order they were seeded.
void EndToEnd::checkHistoryTab(std::string_view prefix, std::string_view window) {
    const bool popover = !prefix.empty();
    if (m_dump.history.empty()) {
        if (popover) {
            EXPECT_FALSE(m_seen.shows("popover-name-0")) << failed();
            return;
        }
        const char* line = m_dump.historyOff ? "history-off" : "no-renames";
        ASSERT_TRUE(waitFor([&](const ScreenState& s) { return s.shows(line, window); })) << failed();
        EXPECT_EQ(m_seen.text(line, window), m_dump.historyLine) << failed();
        EXPECT_FALSE(m_seen.shows("history-name-0", window)) << failed();
        return;
    }
    const std::string name = popover ? "popover-name-" : "history-name-";
    const std::string previous = popover ? "popover-previous-" : "history-previous-";
    const std::string undo = popover ? "popover-undo-" : "undo-";
    const std::string last = name + std::to_string(m_dump.history.size() - 1);
    ASSERT_TRUE(waitFor([&](const ScreenState& s) { return s.shows(last, window); }))
        << "no row " << last << failed();
    std::vector<ScenarioDump::Entry> expected = m_dump.history;
    m_rows.clear();
    for (std::size_t i = 0; i < m_dump.history.size(); ++i) {
        const std::string index = std::to_string(i);
        const std::string shown = m_seen.text(name + index, window);
        // A row whose file kept its name shows no previous name.
        const std::string old =
            m_seen.shows(previous + index, window) ? m_seen.text(previous + index, window) : shown;
        SCOPED_TRACE("row " + index + ": " + old + " → " + shown);
        const auto entry = std::ranges::find(expected, old, &ScenarioDump::Entry::originalName);
        ASSERT_NE(entry, expected.end()) << "a row the dump's history does not hold" << failed();
        EXPECT_EQ(shown, entry->newName) << failed();
        EXPECT_EQ(m_seen.shows(undo + index, window), entry->undoState != "undone") << failed();
        m_rows.push_back(*entry);
        expected.erase(entry);
    }
    EXPECT_FALSE(m_seen.shows(name + std::to_string(m_dump.history.size()), window))
        << "more rows than the dump's history" << failed();
}

// Undo on the newest row: the row offers Redo, says Undone, and the old name is back in its editor.
void EndToEnd::undoTheNewest() {
    const ScenarioDump::Entry entry = m_rows.front();
    ASSERT_TRUE(clickOn("undo-0", "main")) << failed();
    EXPECT_TRUE(waitFor([&](const ScreenState& s) {
        return s.shows("redo-0", "main") && s.shows("undone-0", "main") &&
               s.text("history-previous-0", "main") == entry.originalName;
    })) << "after Undo the newest row should offer Redo with its old name back"
        << failed();
    EXPECT_EQ(m_seen.text("history-name-0", "main"), entry.newName) << failed();
    EXPECT_FALSE(m_seen.shows("undo-0", "main")) << failed();
    shot("undone");
}

// A name typed into the oldest row's editor: the row shows it and the tab says the name is the user's.
void EndToEnd::renameByHand() {
    const std::size_t oldest = m_rows.size() - 1;
    if (oldest == 0) {
        // The only row was just undone: redo it first so that its editor holds the given name again.
        ASSERT_TRUE(clickOn("redo-0", "main")) << failed();
        ASSERT_TRUE(waitFor([&](const ScreenState& s) { return s.shows("undo-0", "main"); })) << failed();
    }
    const std::string field = "history-name-" + std::to_string(oldest);
    const std::string given = m_rows[oldest].newName;
    const std::size_t dot = given.rfind('.');
    const std::string typed =
        "Typed by hand" + (dot == std::string::npos ? std::string() : given.substr(dot));
    ASSERT_TRUE(clickOn(field, "main")) << failed();
    ASSERT_TRUE(m_session.key("ctrl+a"));
    ASSERT_TRUE(m_session.type(typed));
    ASSERT_TRUE(m_session.key("Return"));
    EXPECT_TRUE(waitFor([&](const ScreenState& s) {
        return s.text(field, "main") == typed &&
               s.text("notice", "main") == Strings::nameIsYours(GetParam().language);
    })) << "the typed name \""
        << typed << "\" should show in its row with the name-is-yours notice" << failed();
    shot("renamed-by-hand");
}

// The real program beside the UI-test mode: it kept running untouched while the UI-test instance was driven,
// and Ctrl+Q in its main window, pressed on the keyboard once the UI-test instance is gone, quits it.
void EndToEnd::quitTheLiveProgramByKeyboard() {
    ASSERT_EQ(m_live->state(), QProcess::Running) << "the real program ended beside the UI-test instance";
    ::kill(static_cast<pid_t>(m_program->processId()), SIGTERM);
    ASSERT_TRUE(m_program->waitForFinished(20000));
    EXPECT_EQ(m_program->exitCode(), 0);
    const auto live = m_liveProbe.screen();
    ASSERT_TRUE(live && live->window("main") && live->shows("no-folders", "main"))
        << "the real program's main window is gone or shows other folders";
    ASSERT_TRUE(m_session.click(ScreenState::geometry(*live->find("no-folders", "main")).center()));
    shot("live-before-quit");
    ASSERT_TRUE(m_session.key("ctrl+q"));
    EXPECT_TRUE(m_live->waitForFinished(20000)) << "Ctrl+Q did not quit the real program";
    EXPECT_EQ(m_live->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_live->exitCode(), 0);
}

TEST_P(EndToEnd, FromTheTray) {
    const ScenarioRun& run = GetParam();
    m_dump = ScenarioDump::of(run.scenario, run.language);

    // The icon sits in the tray host, and nothing else shows until it is clicked.
    // The tray host may still move the icon after embedding it (under load it shows first at its origin):
    // the place to click is the one that has held for a few looks in a row.
    std::optional<ProbeClient::Tray> tray;
    auto shown = [](const std::optional<ProbeClient::Tray>& t) {
        return t && t->available && t->visible && !t->geometry.isEmpty();
    };
    int steadyLooks = 0;
    const QDeadlineTimer deadline(settleLimitMs);
    while (!deadline.hasExpired() && steadyLooks < 4) {
        auto looked = m_probe.tray();
        steadyLooks =
            shown(looked) && shown(tray) && looked->geometry == tray->geometry ? steadyLooks + 1 : 0;
        tray = std::move(looked);
        QThread::msleep(50);
    }
    ASSERT_TRUE(tray && tray->available && tray->visible && !tray->geometry.isEmpty())
        << "no tray icon to click" << failed();
    ASSERT_TRUE(waitFor([](const ScreenState&) { return true; })) << failed();
    EXPECT_FALSE(m_seen.window("main")) << "with a tray host the program starts in the tray" << failed();
    shot("tray");

    // Some panels deliver only a right click to an icon: one run opens the popover with it.
    if (run.besideLive) {
        ASSERT_TRUE(m_session.rightClick(tray->geometry.center()));
    } else {
        ASSERT_TRUE(m_session.click(tray->geometry.center()));
    }
    ASSERT_TRUE(waitFor([](const ScreenState& s) { return s.shows("open-orrinel") || s.window("main"); }))
        << "a click on the tray icon opened nothing" << failed();
    if (m_seen.shows("open-orrinel")) {
        // The popover hangs just below the icon, over its place.
        const QRect popover = ScreenState::geometry(*m_seen.windowHolding("open-orrinel"));
        const QRect icon = tray->geometry;
        EXPECT_LE(std::abs(popover.top() - icon.bottom()), 16)
            << "popover at " << popover.x() << "," << popover.y() << failed();
        EXPECT_TRUE(popover.left() <= icon.center().x() && icon.center().x() <= popover.right())
            << "popover from x " << popover.left() << " to " << popover.right() << failed();
        checkPopover();
        shot("popover");
        ASSERT_TRUE(clickUntil("open-orrinel", [](const ScreenState& s) { return s.window("main"); }))
            << failed();
    }

    checkFoldersTab();
    shot("folders");
    ASSERT_TRUE(m_session.click(m_seen.tab(1, "main").center())) << failed();
    checkHistoryTab("", "main");
    shot("history");
    if (!m_rows.empty()) {
        undoTheNewest();
        renameByHand();
    }
    if (run.besideLive) {
        quitTheLiveProgramByKeyboard();
    }
}

std::string testName(const ::testing::TestParamInfo<ScenarioRun>& info) {
    std::string name = runName(info.param);
    std::ranges::replace(name, '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EndToEnd, ::testing::ValuesIn(runs()), testName);

// The program's real folder picker in place of the UI-test one, with a home whose download folder has a name
// of the run's language.
class FolderPickerEndToEnd : public EndToEnd {
protected:
    void prepare(QProcessEnvironment& environment) override {
        const std::string home = m_home.makeFolder("home");
        m_downloads = home + "/Téléchargements";
        std::filesystem::create_directories(m_downloads);
        std::ofstream(environment.value("XDG_CONFIG_HOME").toStdString() + "/user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
        environment.insert("HOME", QString::fromStdString(home));
        environment.insert("ORRINEL_FOLDER_PICKER", "panel");
    }
    std::string folderName() const override { return "folder-picker-" + GetParam().language; }

    std::string m_downloads;
};

// Qt's own dialog speaks the run's language: the folder picker's label and buttons come from Qt's
// translations, and it opens in the desktop's download folder. Escape closes it and adds nothing.
TEST_P(FolderPickerEndToEnd, SpeaksTheRunsLanguageAndStartsInTheDownloadFolder) {
    struct Texts {
        std::string lookIn;
        std::string choose;
        std::string cancel;
    };
    const std::map<std::string, Texts> qtTexts{{"en", {"Look in:", "&Choose", "Cancel"}},
                                               {"fr", {"Voir dans :", "&Choisir", "Annuler"}},
                                               {"de", {"Suchen in:", "&Auswählen", "Abbrechen"}}};
    const Texts& expected = qtTexts.at(GetParam().language);

    const auto activated = m_probe.ask({{"op", "activate-tray"}});
    ASSERT_TRUE(activated && json::boolean(*activated, "ok").value_or(false)) << failed();
    ASSERT_TRUE(waitFor([](const ScreenState& s) { return s.shows("open-orrinel") || s.window("main"); }))
        << failed();
    const auto mainShown = [](const ScreenState& s) { return s.shows("add-folder", "main"); };
    if (m_seen.shows("open-orrinel")) {
        ASSERT_TRUE(clickUntil("open-orrinel", mainShown)) << failed();
    }
    ASSERT_TRUE(waitFor(mainShown)) << failed();
    const std::size_t folders = m_seen.shows("folder-name-1", "main") ? 2 : 1;
    ASSERT_TRUE(clickOn("add-folder", "main")) << failed();
    ASSERT_TRUE(waitFor([](const ScreenState& s) { return s.shows("lookInLabel", "QFileDialog"); }))
        << "no folder picker" << failed();
    shot("folder-picker");
    EXPECT_EQ(m_seen.text("lookInLabel", "QFileDialog"), expected.lookIn) << failed();
    EXPECT_TRUE(m_seen.showsText(expected.choose, "QFileDialog")) << failed();
    EXPECT_TRUE(m_seen.showsText(expected.cancel, "QFileDialog")) << failed();
    EXPECT_EQ(m_seen.text("lookInCombo", "QFileDialog"), m_downloads) << failed();

    ASSERT_TRUE(m_session.key("Escape"));
    EXPECT_TRUE(waitFor([](const ScreenState& s) { return !s.window("QFileDialog") && s.window("main"); }))
        << "Escape should close the picker" << failed();
    EXPECT_FALSE(m_seen.shows("folder-name-" + std::to_string(folders), "main")) << failed();
}

INSTANTIATE_TEST_SUITE_P(Picker, FolderPickerEndToEnd,
                         ::testing::Values(ScenarioRun{"ordinary-downloads", "fr"}), testName);

} // namespace
} // namespace orrinel
