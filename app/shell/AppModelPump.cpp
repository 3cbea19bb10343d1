#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/SharedConditions.h"
#include "core/engine/EngineOutcome.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/NameProposer.h"
#include "core/model/Signal.h"
#include "core/model/TelemetryReporter.h"
#include "platform/memory/FreeMemory.h"

#include <QPointer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace orrinel {

// How far the drain's thread may run ahead of the GUI thread: the files it has done that the GUI thread has
// not yet taken in, each holding a journal, are bounded by this many.
struct DrainHandover {
    static constexpr int64_t filesAhead = 32;

    std::mutex mutex;
    std::condition_variable_any taken;
    int64_t notTakenIn = 0;
};

// One file of a drain, as the GUI thread takes it in: the engine's outcome and what to republish after it.
struct DrainedFile {
    EngineOutcome outcome;
    RenameJournal journal;
    std::map<Uuid, int64_t> workByFolder;
};

// What one drain carries from file to file.
struct AppModel::DrainRun {
    std::vector<std::filesystem::path> urls;
    int64_t handled = 0;
    int64_t renamed = 0;
    std::set<Uuid> lost;
    std::shared_ptr<DrainHandover> handover = std::make_shared<DrainHandover>();
};

namespace {

struct WorkState {
    std::map<Uuid, int64_t> workByFolder;
    bool hasWork = false;
    std::optional<double> nextSettled;
};

void call(const AppModel::Then& then) {
    if (then) {
        then();
    }
}

} // namespace

WorkConditions AppModel::currentConditions() const {
    return m_conditions->current();
}

void AppModel::shareConditions() {
    m_conditions->set(m_settings.renamesOnBatteryToo, m_settings.isPaused, m_historyWritable);
}

void AppModel::pump(Then then) {
    setReadiness(currentConditions().readiness());
    m_serialLane.post(
        this,
        [engine = m_inputs.engine] {
            return WorkState{engine->workByFolder(), engine->hasWork(), engine->secondsUntilNextSettled()};
        },
        [this, then = std::move(then)](WorkState state) {
            setWorkByFolder(std::move(state.workByFolder));
            setHasWork(state.hasWork);
            scheduleSettleCheck(state.nextSettled);
            if (m_isPumping || m_settings.isPaused || m_resolved.empty() || m_quitting) {
                call(then);
                return;
            }
            m_isPumping = true;
            m_pumpAfterPump = false;
            auto run = std::make_shared<DrainRun>();
            // Disabled folders too: their renamed files may still be undone or redone through the engine.
            run->urls = resolvedURLs();
            drain(run, [this, run, then] { finishPump(run, then); });
        });
}

void AppModel::drain(std::shared_ptr<DrainRun> run, Then finished) {
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, urls = run->urls] {
            access->withAccess(urls, [&] { engine->recheckSettling(); });
            return engine->workByFolder();
        },
        [this, run, finished = std::move(finished)](std::map<Uuid, int64_t> work) {
            setWorkByFolder(std::move(work));
            drainFiles(run, finished);
        });
}

void AppModel::drainFiles(std::shared_ptr<DrainRun> run, Then finished) {
    if (m_quitting) {
        finished();
        return;
    }
    // The files go one after another on the drain lane without waiting for the GUI thread, which takes in
    // each file's outcome as it gets to it: redrawing the views does not hold up the next file. A renamed
    // file's entry is saved at once, without waiting for the write: the saver merges the asks of a fast
    // drain. It is a member of the model declared before this lane, so it outlives any job that runs here.
    auto takeIn = [this, run](DrainedFile& file) { takeDrainedFile(*run, file); };
    m_drainLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, saver = &m_saver, conditions = m_conditions,
         urls = run->urls, handover = run->handover, takeIn = std::move(takeIn),
         quit = m_drainStop.get_token()](std::stop_token laneGoes, const WorkLane::Report& report) {
            // A quit ends the drain after the file in hand; so does the lane going, with the model.
            while (!quit.stop_requested() && !laneGoes.stop_requested()) {
                // Taken afresh for every file, and before the next is read ahead, so that a pause pressed
                // during the drain stops it at the next file.
                const RenameEngine::ConditionsNow now = [&conditions] { return conditions->current(); };
                auto outcome = access->withAccess(urls, [&] {
                    auto next = engine->processNext(now, quit);
                    // Files that settled while the queue was full take its room now, rather than at the next
                    // tick of the pump: a backlog larger than the queue drains without a pause every 500
                    // files.
                    if (!next && engine->hasSettledWork()) {
                        engine->recheckSettling();
                        next = engine->processNext(now, quit);
                    }
                    return next;
                });
                if (!outcome) {
                    break;
                }
                if (std::holds_alternative<EngineOutcome::Renamed>(outcome->value)) {
                    saver->save();
                }
                // What the views show after this file, read and handed over in the same step, so that it
                // reaches the GUI thread in its order with what the serial lane reads.
                auto file = std::make_shared<DrainedFile>(
                    DrainedFile{std::move(*outcome), engine->journal(), engine->workByFolder()});
                {
                    std::unique_lock lock(handover->mutex);
                    if (!handover->taken.wait(lock, laneGoes, [&] {
                            return handover->notTakenIn < DrainHandover::filesAhead;
                        })) {
                        break;
                    }
                    ++handover->notTakenIn;
                }
                report([takeIn, file] { takeIn(*file); });
            }
        },
        std::move(finished));
}

void AppModel::takeDrainedFile(DrainRun& run, DrainedFile& file) {
    {
        std::lock_guard lock(run.handover->mutex);
        --run.handover->notTakenIn;
    }
    run.handover->taken.notify_one();
    const EngineOutcome& outcome = file.outcome;
    ++run.handled;
    setReadiness(currentConditions().readiness());
    setIsWorking(true);
    int64_t renamedNow = 0;
    const auto& telemetry = m_inputs.telemetry;
    if (const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome.value)) {
        renamedNow = 1;
        ++run.renamed;
        const JournalEntry& entry = renamed->entry;
        const Signal signal =
            Signal::renamed(entry.kind, entry.basis, ConfidenceBucket::fromConfidence(entry.confidence));
        m_serialLane.post([telemetry, signal] {
            telemetry->noteRename();
            telemetry->send(signal);
        });
        log::notice("shell", "renamed kind={} basis={}", entry.kind.rawValue(), entry.basis.rawValue());
    } else if (const auto* leftAlone = std::get_if<EngineOutcome::LeftAlone>(&outcome.value)) {
        log::debug("shell", "left alone: {}", leftAlone->reason.rawValue());
        m_serialLane.post(
            [telemetry, signal = Signal::skipped(leftAlone->reason)] { telemetry->send(signal); });
    } else if (const auto* lost = std::get_if<EngineOutcome::FolderAccessLost>(&outcome.value)) {
        // Every file still queued in the folder comes back the same way: said once, when it is lost.
        const bool known = m_foldersWithoutAccess.contains(lost->folderID);
        if (run.lost.insert(lost->folderID).second && !known) {
            log::notice("shell", "folder {} lost: it can no longer be reached as it was added",
                        lost->folderID.string());
        }
    } else if (std::holds_alternative<EngineOutcome::HistoryNotWritable>(outcome.value)) {
        // The drain's next file already finds renaming waiting.
        setHistoryWritable(false);
    }
    addRenamedThisLaunch(renamedNow);
    mergeFoldersWithoutAccess(run.lost);
    publishDrainJournal(std::move(file.journal));
    setWorkByFolder(std::move(file.workByFolder));
}

void AppModel::publishDrainJournal(RenameJournal journal) {
    const bool queued = m_drainJournal.has_value();
    m_drainJournal = std::move(journal);
    if (!queued) {
        // Behind the results already delivered: each of them only replaces the journal waiting here.
        QMetaObject::invokeMethod(
            this, [this] { publishPendingDrainJournal(); }, Qt::QueuedConnection);
    }
}

void AppModel::publishPendingDrainJournal() {
    if (m_drainJournal) {
        RenameJournal journal = std::move(*m_drainJournal);
        setJournal(std::move(journal));
    }
}

void AppModel::finishPump(std::shared_ptr<DrainRun> run, Then then) {
    // The last file's journal is shown by the time the drain is seen to end.
    publishPendingDrainJournal();
    setIsWorking(false);
    const bool changed = run->renamed > 0 || !run->lost.empty();
    auto finish = [this, run, changed, then = std::move(then)] {
        m_serialLane.post(
            this,
            [engine = m_inputs.engine, changed] {
                std::optional<RenameJournal> journal;
                if (changed) {
                    journal = engine->journal();
                }
                return std::pair{engine->workByFolder(), std::move(journal)};
            },
            [this, run, changed, then](auto result) {
                setWorkByFolder(std::move(result.first));
                if (changed) {
                    mergeFoldersWithoutAccess(run->lost);
                    setJournal(std::move(*result.second));
                }
                m_isPumping = false;
                if (run->handled > 0 && !m_quitting) {
                    // What the drain's files needed is free now, but the allocator keeps it resident.
                    m_serialLane.post([] { platform::releaseFreeMemory(); });
                }
                call(then);
                if (m_quitting) {
                    finishQuit(true);
                } else if (std::exchange(m_pumpAfterPump, false)) {
                    pump();
                }
            });
    };
    if (changed) {
        saveEngineJournal(std::move(finish));
    } else {
        finish();
    }
}

void AppModel::scheduleSettleCheck(std::optional<double> nextSettled) {
    // One pending check is enough: a file that arrives later settles later, and the check, once run, asks
    // again for the next one.
    if (!nextSettled || m_settleTimer != 0 || m_quitting || !m_readiness.canRun() || m_resolved.empty()) {
        return;
    }
    QPointer<AppModel> model(this);
    // A little after the due time, so that the check does not find the file a moment short of settled.
    const auto delay =
        std::chrono::milliseconds(static_cast<int64_t>(*nextSettled * 1000) + settleCheckMargin);
    m_settleTimer = m_scheduler->schedule(delay, [model] {
        if (model) {
            model->m_settleTimer = 0;
            if (!model->m_quitting) {
                model->pump([model] {
                    if (model) {
                        model->refreshPumpInterval();
                    }
                });
            }
        }
    });
}

double AppModel::wantedPumpInterval() const {
    // A history that cannot be written is tried again at the busy pace, so that renaming goes on soon after.
    if (!m_historyWritable) {
        return busyPumpInterval;
    }
    return m_hasWork && m_readiness.canRun() ? busyPumpInterval : idlePumpInterval;
}

void AppModel::restartPump() {
    ++m_pumpGeneration;
    if (m_pumpTimer != 0) {
        m_scheduler->cancel(m_pumpTimer);
        m_pumpTimer = 0;
    }
    if (m_quitting) {
        return;
    }
    m_pumpStarted = true;
    const double interval = wantedPumpInterval();
    setCurrentPumpInterval(interval);
    scheduleNextTick(m_pumpGeneration, interval);
}

void AppModel::refreshPumpInterval() {
    if (!m_pumpStarted || m_quitting) {
        return;
    }
    if (wantedPumpInterval() != m_currentPumpInterval) {
        restartPump();
    }
}

void AppModel::scheduleNextTick(uint64_t generation, double interval) {
    QPointer<AppModel> model(this);
    const auto delay = std::chrono::milliseconds(static_cast<int64_t>(interval * 1000));
    m_pumpTimer = m_scheduler->schedule(delay, [model, generation] {
        if (model) {
            model->runPumpLoop(generation);
        }
    });
}

void AppModel::runPumpLoop(uint64_t generation) {
    if (generation != m_pumpGeneration || m_quitting) {
        return;
    }
    m_pumpTimer = 0;
    const double interval = m_currentPumpInterval;
    if (!m_historyWritable) {
        // Its outcome comes back through setHistoryWritable, which pumps once the history is written.
        saveEngineJournal();
    }
    pump([this, generation, interval] {
        heartbeat([this, generation, interval] {
            // Read on every tick, not only while unavailable: a model server that stops or comes back is seen
            // within one.
            m_serialLane.post(
                this, [proposer = m_inputs.proposer] { return proposer->availability(); },
                [this, generation, interval](ModelAvailability availability) {
                    setAvailability(availability);
                    refreshPumpInterval();
                    if (generation == m_pumpGeneration && !m_quitting) {
                        scheduleNextTick(generation, interval);
                    }
                });
        });
    });
}

void AppModel::heartbeat(Then then) {
    const auto enabled = std::count_if(m_folders.begin(), m_folders.end(),
                                       [](const WatchedFolder& folder) { return folder.isEnabled; });
    m_serialLane.post(
        this,
        [telemetry = m_inputs.telemetry, count = int64_t(enabled), availability = m_availability,
         settings = m_settings] {
            // The reporter decides whether a day has passed and whether sending is on.
            std::ignore = telemetry->heartbeatIfDue(count, availability, settings, heartbeatInterval);
        },
        [then = std::move(then)] { call(then); });
}

} // namespace orrinel
