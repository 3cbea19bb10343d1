#include "app/shell/AppModel.h"
#include "app/shell/WatchLoop.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"

#include <QPointer>

namespace orrinel {

void AppModel::quit(std::function<void(bool drainEnded)> finished, std::chrono::milliseconds bound) {
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    m_quitFinished = std::move(finished);
    // No new tick, no new event, no new file: the pump and the watch end at their next step.
    ++m_pumpGeneration;
    if (m_pumpTimer != 0) {
        m_scheduler->cancel(m_pumpTimer);
        m_pumpTimer = 0;
    }
    if (m_settleTimer != 0) {
        m_scheduler->cancel(m_settleTimer);
        m_settleTimer = 0;
    }
    if (m_watchLoop) {
        m_watchLoop->restart({});
    }
    // A file being read or waiting for a model is given up: it keeps its name and is read again at the next
    // launch. The bound allows for a step that cannot be stopped.
    m_drainStop.request_stop();
    if (!m_isPumping) {
        finishQuit(true);
        return;
    }
    QPointer<AppModel> model(this);
    m_quitTimer = m_scheduler->schedule(bound, [model] {
        if (model) {
            model->m_quitTimer = 0;
            model->finishQuit(false);
        }
    });
}

void AppModel::finishQuit(bool drainEnded) {
    if (!m_quitFinished) {
        return;
    }
    if (m_quitTimer != 0) {
        m_scheduler->cancel(m_quitTimer);
        m_quitTimer = 0;
    }
    auto finished = std::move(m_quitFinished);
    m_quitFinished = nullptr;
    if (!drainEnded) {
        log::error("shell", "quitting while a file is still being processed");
    }
    // Behind the event in hand and every history action already asked for. From here on the engine renames
    // nothing, so the file in progress, when the wait for it ran out, cannot be renamed after the last save
    // and go unrecorded: it keeps its name and is taken in again at the next launch. A rename under way has
    // the engine's lock, which stopRenaming waits for, and is in the journal that the last save writes.
    m_serialLane.post(
        this,
        [engine = m_inputs.engine] {
            if (engine) {
                engine->stopRenaming();
            }
        },
        [this, finished = std::move(finished), drainEnded]() mutable {
            saveEngineJournal([finished = std::move(finished), drainEnded] { finished(drainEnded); });
        });
}

} // namespace orrinel
