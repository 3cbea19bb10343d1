#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/LoginItemReconciler.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/Updater.h"
#include "app/shell/WatchLoop.h"
#include "core/engine/RenameEngine.h"
#include "core/model/JournalStore.h"
#include "core/model/NameProposer.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Signal.h"
#include "core/model/TelemetryReporter.h"

#include <QCoreApplication>
#include <QPointer>

#include <tuple>
#include <utility>

namespace orrinel {
namespace {

void call(const AppModel::Then& then) {
    if (then) {
        then();
    }
}

struct Loaded {
    Settings settings;
    std::vector<WatchedFolder> folders;
};

struct StartingHistory {
    RenameJournal journal;
    ModelAvailability availability;
    bool logged = false;       // the write-ahead log holds renames not yet known to be saved
    bool writeProblem = false; // a file of the history cannot be written
};

} // namespace

void AppModel::start(Then then, Then published) {
    m_serialLane.post(
        this,
        [store = m_inputs.store, telemetry = m_inputs.telemetry, seed = m_inputs.seedFolder,
         suppress = m_inputs.suppressFirstRunNotice] {
            telemetry->setEnabled(store->settings().telemetryEnabled);
            telemetry->send(Signal::appLaunched());
            if (seed && store->folders().empty()) {
                // A refused seed (limit, nesting) is no reason to stop starting.
                std::ignore = store->addFolder(*seed);
            }
            if (suppress) {
                Settings settings = store->settings();
                settings.hasSeenFirstRunNotice = true;
                store->setSettings(settings);
            }
            return Loaded{store->settings(), store->folders()};
        },
        [this, then = std::move(then), published = std::move(published)](Loaded loaded) {
            setSettings(std::move(loaded.settings));
            setFolders(std::move(loaded.folders));
            call(published);
            m_serialLane.post(
                this,
                [engine = m_inputs.engine, journalStore = m_inputs.journalStore, proposer = m_inputs.proposer,
                 settings = m_settings, quit = m_drainStop.get_token()] {
                    engine->setSettings(settings);
                    journalStore->setLimit(settings.historyLimit);
                    engine->setJournal(journalStore->journal());
                    // The files renamed in earlier runs, so their own events never bring them back.
                    engine->setRenamedFiles(journalStore->renamedFiles());
                    // And those renamed by a run that ended before it could save them, as far as the log
                    // tells; those whose outcome it lacks wait for their folders, which resolving looks at.
                    std::ignore = engine->recoverLogged(quit);
                    StartingHistory history{engine->journal(), proposer->availability(),
                                            journalStore->log()->lastNumber() > 0,
                                            journalStore->writeProblem().has_value()};
                    return history;
                },
                [this, then](StartingHistory loaded) {
                    m_journalLoaded = true;
                    setJournal(std::move(loaded.journal));
                    setAvailability(loaded.availability);
                    // A history that cannot be written keeps renaming waiting from the start, until a save
                    // works.
                    if (loaded.writeProblem) {
                        setHistoryWritable(false);
                    }
                    // Renames an earlier run logged are saved before any sweep, so that the log can let go of
                    // them.
                    if (loaded.logged) {
                        saveEngineJournal();
                    }
                    startUpdaterIfAllowed();
                    applyLoginItem([this, then] {
                        refreshModelState(std::nullopt, [this, then] {
                            resolveFolders([this, then] {
                                restartWatching();
                                sweepAtStart([this, then] {
                                    restartPump();
                                    call(then);
                                });
                            });
                        });
                    });
                });
        });
}

// The ordinary sweep of every folder, then its pump; the events the watcher held as watching started reach
// the engine between the two. A file found by the sweep and announced by such an event is then an arrival, as
// the event says, and counts as waiting; a pump between them would settle it as backlog first.
void AppModel::sweepAtStart(Then then) {
    const std::vector<std::filesystem::path> urls = resolvedURLs();
    if (urls.empty()) {
        call(then);
        return;
    }
    // Once the watch is in place, so that a file arriving while the sweep reads the folder is announced; and
    // posted before any event's handle can be: the watch loop hands its events on only after it reported
    // watching, and they reach the serial lane only through a later GUI callback.
    whenWatching([this, urls, then = std::move(then)] {
        m_serialLane.post(
            this,
            [engine = m_inputs.engine, access = m_inputs.access, urls] {
                access->withAccess(urls, [&] { engine->sweep(std::nullopt, RenameEngine::Sweep::ordinary); });
            },
            [this, then] { whenWatchCaughtUp([this, then] { pump(then); }); });
    });
}

void AppModel::whenWatchCaughtUp(Then then) {
    if (!m_watchLoop) {
        call(then);
        return;
    }
    m_watchLoop->whenCaughtUp(backOnGuiThread(std::move(then)));
}

void AppModel::whenWatching(Then then) {
    if (!m_watchLoop) {
        call(then);
        return;
    }
    m_watchLoop->whenWatching(backOnGuiThread(std::move(then)));
}

std::function<void()> AppModel::backOnGuiThread(Then then) {
    QPointer<AppModel> model(this);
    return [model, then = std::move(then)] {
        // Possibly from the loop's thread: back to the GUI thread, unless the model is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, then] {
                if (model) {
                    call(then);
                }
            },
            Qt::QueuedConnection);
    };
}

void AppModel::applySettings(Settings settings, Then then) {
    // Whether this apply resumes is told from the settings as published when it is asked for: setPaused
    // publishes the new state first and pumps on its own, so that resuming brings exactly one pump.
    const bool wasPaused = m_settings.isPaused;
    ++m_settingsApplies;
    m_serialLane.post(
        this,
        [store = m_inputs.store, settings = std::move(settings)] {
            // What each apply changed is told from the store as it was just before it: two applies made
            // before the first is published would otherwise both report the first one's change.
            Settings before = store->settings();
            store->setSettings(settings);
            return std::pair{std::move(before), store->settings()};
        },
        [this, wasPaused, then = std::move(then)](std::pair<Settings, Settings> beforeAndStored) {
            const Settings old = std::move(beforeAndStored.first);
            --m_settingsApplies;
            setSettings(std::move(beforeAndStored.second));
            m_serialLane.post(
                this,
                [telemetry = m_inputs.telemetry, engine = m_inputs.engine, old, settings = m_settings] {
                    telemetry->settingsChanged(old, settings);
                    telemetry->setEnabled(settings.telemetryEnabled);
                    engine->setSettings(settings);
                },
                [this, old, wasPaused, then] {
                    refreshModelState(old.describesPhotos, [this, wasPaused, then] {
                        // The journal store's copy lacks the renames of a drain in progress and the renames
                        // made outside the application: the engine's journal, which took the new limit with
                        // the settings, is the one written and published.
                        saveEngineJournal([this, wasPaused, then] {
                            republishJournal([this, wasPaused, then] {
                                startUpdaterIfAllowed();
                                applyLoginItem([this, wasPaused, then] {
                                    if (wasPaused && !m_settings.isPaused) {
                                        pump(then);
                                    } else {
                                        call(then);
                                    }
                                });
                            });
                        });
                    });
                });
        });
}

void AppModel::saveEngineJournal(Then then) {
    // Before start-up has handed it the stored history, the engine's journal is empty: saving it would erase
    // the history on disk, and nothing can have been renamed yet.
    if (!m_journalLoaded) {
        call(then);
        return;
    }
    m_saver.save(this, [then = std::move(then)] { call(then); });
}

void AppModel::applyLoginItem(Then then) {
    const bool wanted = m_settings.launchAtLogin;
    if (!m_inputs.loginItem) {
        call(then);
        return;
    }
    m_serialLane.post(
        this, [loginItem = m_inputs.loginItem, wanted] { return loginItem->apply(wanted); },
        [this, wanted, then = std::move(then)](LoginItemStatus status) {
            setLoginItemNotice(LoginItemReconciler::notice(wanted, status));
            call(then);
        });
}

void AppModel::startUpdaterIfAllowed() {
    if (!m_inputs.startsUpdater || !Updater::hasPublicKey() || !m_settings.hasSeenFirstRunNotice) {
        return;
    }
    // Unreachable on Linux, where no update key is ever present (Updater.h): no updater is made and nothing
    // follows automaticUpdates.
}

void AppModel::setPaused(bool paused, Then then) {
    const bool wasPaused = m_settings.isPaused;
    changeSettings([paused](Settings& settings) { settings.isPaused = paused; });
    applySettings(m_settings, [this, wasPaused, paused, then = std::move(then)] {
        if (wasPaused && !paused) {
            pump(then);
        } else {
            // Shown at once, not at the next pump: a burst's events no longer bring one pump each.
            setReadiness(currentConditions().readiness());
            call(then);
        }
    });
}

void AppModel::removeModelDownload(Then then) {
    auto remove = [this, then = std::move(then)] {
        auto downloader = ensureDownloader();
        if (!downloader) {
            call(then);
            return;
        }
        m_serialLane.post(
            this, [downloader] { downloader->deleteDownload(); }, [then] { call(then); });
    };
    if (m_settings.describesPhotos) {
        Settings off = m_settings;
        off.describesPhotos = false;
        applySettings(std::move(off), std::move(remove));
    } else {
        remove();
    }
}

} // namespace orrinel
