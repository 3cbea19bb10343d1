/*
 * Holds the values the views show and turns each write into a stored value followed by a signal.
 * Results from the saver, the serial lane and the downloader are queued to the GUI thread before
 * they are stored. Saving runs in a circle: saveJournal asks the saver, the writer built here
 * reads the engine's history and stores it, and the outcome comes back through setHistoryWritable,
 * which makes renaming wait or starts a pump. ensureDownloader and setModelState form a similar
 * circle for the caption model, with a usage signal sent at the end of a download.
 */
#include "app/shell/AppModel.h"

#include "app/shell/LiveScheduler.h"
#include "app/shell/SharedConditions.h"
#include "app/shell/Updater.h"
#include "app/shell/WatchLoop.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/DescriberDownloadOutcome.h"
#include "core/model/JournalStore.h"
#include "core/model/Signal.h"
#include "core/model/TelemetryReporter.h"

#include <QCoreApplication>
#include <QPointer>

#include <numeric>

namespace orrinel {

namespace {

// What every save writes: the engine's journal and record as they are now, never a copy made earlier; once
// both are on disk the log forgets the renames they cover. Whether that worked goes back to the model.
std::function<void()> engineJournalWriter(const AppModel::Inputs& inputs, AppModel* model) {
    return [engine = inputs.engine, journalStore = inputs.journalStore, model] {
        if (!engine || !journalStore) {
            return;
        }
        // Read when the writer runs, not when the save was asked for, so renames made in between
        // are included. Journal, record and logged come from this one call and belong together.
        RenameEngine::History history = engine->history();
        const bool saved =
            journalStore->save(std::move(history.journal), std::move(history.renamed), history.logged);
        // Queued to the model's thread; a model gone by then takes its pending calls with it.
        QMetaObject::invokeMethod(
            model, [model, saved] { model->setHistoryWritable(saved); }, Qt::QueuedConnection);
    };
}

} // namespace

// m_inputs is declared first and so is filled first; the later initialisers must read it and not
// the parameter, which has been moved from.
AppModel::AppModel(Inputs inputs, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_scheduler(m_inputs.scheduler),
      m_conditions(std::make_shared<SharedConditions>(m_inputs.fixedConditions, m_inputs.powerProbe,
                                                      m_inputs.thermalProbe)),
      m_saver(engineJournalWriter(m_inputs, this)) {
    // m_inputs is const and keeps its empty scheduler, so timed work has to go through
    // m_scheduler.
    if (!m_scheduler) {
        m_scheduler = std::make_shared<LiveScheduler>(this);
    }
    shareConditions();
}

// Defined here because the unique pointers to Updater and WatchLoop need the complete types to
// delete them, and the header only declares those.
AppModel::~AppModel() = default;

void AppModel::setSettings(Settings settings) {
    // Compared before the move, since afterwards the old value is gone.
    const bool differs = !(m_settings == settings);
    m_settings = std::move(settings);
    // Shared before the signal, so a slot that starts work finds the new settings already in the
    // conditions.
    shareConditions();
    if (differs) {
        Q_EMIT settingsChanged();
    }
}

// The callback edits the held settings directly, so no earlier value is left to compare with.
void AppModel::changeSettings(const std::function<void(Settings&)>& change) {
    change(m_settings);
    shareConditions();
    Q_EMIT settingsChanged();
}

void AppModel::setFolders(std::vector<WatchedFolder> folders) {
    assign(m_folders, std::move(folders), &AppModel::foldersChanged);
}

void AppModel::setJournal(RenameJournal journal) {
    m_drainJournal.reset();
    assign(m_journal, std::move(journal), &AppModel::journalChanged);
}

void AppModel::republishJournal(std::function<void()> then) {
    // Needs an engine in the inputs. `then` runs after the journal is stored, even if it was equal
    // to the old one and no signal went out.
    m_serialLane.post(
        this, [engine = m_inputs.engine] { return engine->journal(); },
        [this, then = std::move(then)](RenameJournal journal) {
            setJournal(std::move(journal));
            if (then) {
                then();
            }
        });
}

void AppModel::saveJournal() {
    m_saver.save();
}

void AppModel::setAvailability(ModelAvailability availability) {
    // Tested before the assignment below, which would make both sides equal and silence the log.
    if (availability != m_availability) {
        // The one trace of the model banner outside the window: why files are named without the model.
        const auto banner = availability.title(m_settings.language);
        log::notice("shell", "language model availability: {}; banner: {}", availability.rawValue(),
                    banner ? *banner : std::string_view("none"));
    }
    assign(m_availability, availability, &AppModel::availabilityChanged);
}

void AppModel::setLoginItemNotice(std::optional<LoginItemNotice> notice) {
    assign(m_loginItemNotice, notice, &AppModel::loginItemNoticeChanged);
}

void AppModel::setFoldersWithoutAccess(std::set<Uuid> ids) {
    assign(m_foldersWithoutAccess, std::move(ids), &AppModel::foldersWithoutAccessChanged);
}

void AppModel::mergeFoldersWithoutAccess(const std::set<Uuid>& ids) {
    m_foldersWithoutAccess.insert(ids.begin(), ids.end());
    Q_EMIT foldersWithoutAccessChanged();
}

void AppModel::removeFromFoldersWithoutAccess(const Uuid& id) {
    m_foldersWithoutAccess.erase(id);
    Q_EMIT foldersWithoutAccessChanged();
}

void AppModel::setNotice(std::optional<std::string> notice) {
    assign(m_notice, std::move(notice), &AppModel::noticeChanged);
}

void AppModel::setNoticeScope(NoticeScope scope) {
    assign(m_noticeScope, scope, &AppModel::noticeScopeChanged);
}

void AppModel::setRowNotice(std::optional<std::string> text, const Uuid& entryID) {
    // The record of a cancelled clear stays until it is replaced below.
    if (const auto task = m_rowNoticeTasks.find(entryID); task != m_rowNoticeTasks.end()) {
        // The token may belong to a clear that has already run, because clearRowNoticeWhenDue
        // leaves it in the map. Without this cancel, a notice set at 0 s and replaced at 5 s would
        // lose its new text at 8 s instead of 13 s.
        m_scheduler->cancel(task->second);
    }
    if (!text) {
        m_rowNotices.erase(entryID);
        Q_EMIT rowNoticesChanged();
        return;
    }
    m_rowNotices[entryID] = std::move(*text);
    Q_EMIT rowNoticesChanged();
    // Holds the model weakly: a scheduler that outlives the model finds it gone and does nothing.
    QPointer<AppModel> model(this);
    m_rowNoticeTasks[entryID] = m_scheduler->schedule(rowNoticeDuration, [model, entryID] {
        if (model) {
            model->clearRowNoticeWhenDue(entryID);
        }
    });
}

void AppModel::clearRowNoticeWhenDue(const Uuid& entryID) {
    m_rowNotices.erase(entryID);
    Q_EMIT rowNoticesChanged();
}

void AppModel::addRenamedThisLaunch(int64_t count) {
    m_renamedThisLaunch += count;
    Q_EMIT renamedThisLaunchChanged();
}

void AppModel::setWorkByFolder(std::map<Uuid, int64_t> work) {
    assign(m_workByFolder, std::move(work), &AppModel::workByFolderChanged);
}

int64_t AppModel::queuedCount() const {
    // The 64-bit zero fixes the type of the running sum; a plain 0 would narrow it to int at each
    // step. No folders give 0.
    return std::accumulate(m_workByFolder.begin(), m_workByFolder.end(), int64_t{0},
                           [](int64_t sum, const auto& item) { return sum + item.second; });
}

void AppModel::setHasWork(bool hasWork) {
    assign(m_hasWork, hasWork, &AppModel::hasWorkChanged);
}

void AppModel::setPendingFolder(std::optional<PendingFolder> folder) {
    assign(m_pendingFolder, std::move(folder), &AppModel::pendingFolderChanged);
}

void AppModel::setIsWorking(bool working) {
    assign(m_isWorking, working, &AppModel::isWorkingChanged);
}

void AppModel::setReadiness(QueueReadiness readiness) {
    assign(m_readiness, readiness, &AppModel::readinessChanged);
}

void AppModel::setHistoryWritable(bool writable) {
    // Each failed retry reports false again; stopping here logs an outage once and not at every
    // tick.
    if (writable == m_historyWritable) {
        return;
    }
    // Stored and shared first, so that a running drain and the readiness worked out below both see
    // the new state.
    m_historyWritable = writable;
    shareConditions();
    if (writable) {
        log::notice("shell", "the rename history can be written again; renaming goes on");
    } else {
        log::error("shell", "the rename history cannot be written; renaming waits until it can");
    }
    setReadiness(currentConditions().readiness());
    refreshPumpInterval();
    // Once quitting has begun, a last successful save must not start more renaming.
    if (writable && !m_quitting) {
        // A pump of the tick that saved may still be running with renaming waiting; it would drop this one.
        m_pumpAfterPump = true;
        pump();
    }
}

void AppModel::setCurrentPumpInterval(double seconds) {
    assign(m_currentPumpInterval, seconds, &AppModel::currentPumpIntervalChanged);
}

std::shared_ptr<ModelDownloadService> AppModel::ensureDownloader() {
    if (m_downloader || !m_inputs.makeDownloader) {
        return m_downloader;
    }
    // The downloader reports on its own threads; each report hops to the GUI thread, holding the model
    // weakly.
    QPointer<AppModel> model(this);
    // Queued to the application object and not to the model, which may be gone. The weak pointer
    // is tested on the GUI thread, where the model lives, so the model cannot vanish between test
    // and call.
    auto made = m_inputs.makeDownloader([model](const VLMModelState& state) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, state] {
                if (model) {
                    model->setModelState(state);
                }
            },
            Qt::QueuedConnection);
    });
    // A failed attempt is not remembered: the next call asks the factory again.
    if (!made) {
        return nullptr;
    }
    // Stored before the signal, so a slot that calls ensureDownloader gets this one and does not
    // make a second.
    m_downloader = std::move(made);
    Q_EMIT downloaderChanged();
    return m_downloader;
}

void AppModel::setModelState(const VLMModelState& state) {
    // Copied before the assignment, because the usage signal depends on the step from old to new
    // state and not on the new state alone.
    const VLMModelState old = m_modelState;
    assign(m_modelState, state, &AppModel::modelStateChanged);
    std::optional<DescriberDownloadOutcome> outcome;
    if (const auto* failed = std::get_if<VLMModelState::Failed>(&state.state)) {
        const auto* wasFailed = std::get_if<VLMModelState::Failed>(&old.state);
        // The same failure reported twice in a row counts once. A retry that passes through
        // Downloading and fails the same way counts again.
        if (!wasFailed || wasFailed->failure != failed->failure) {
            outcome = DescriberDownloadOutcome::fromFailure(failed->failure);
        }
    } else if (std::holds_alternative<VLMModelState::Ready>(state.state) &&
               (std::holds_alternative<VLMModelState::Downloading>(old.state) ||
                std::holds_alternative<VLMModelState::Verifying>(old.state))) {
        // Downloading, Verifying, Ready yields one completion. Idle straight to Ready yields none,
        // as no download was seen to finish.
        outcome = DescriberDownloadOutcome::completed;
    }
    if (outcome && m_inputs.telemetry) {
        // The signal is built here but sent on the serial lane, which keeps the GUI thread free;
        // the job holds its own reference to the reporter.
        m_serialLane.post([telemetry = m_inputs.telemetry, signal = Signal::describerDownload(*outcome)] {
            telemetry->send(signal);
        });
    }
}

} // namespace orrinel
