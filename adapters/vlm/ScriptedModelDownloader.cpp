#include "adapters/vlm/ScriptedModelDownloader.h"

namespace orrinel {

std::vector<VLMModelState> ScriptedModelDownloader::completingDownload() {
    return {VLMModelState::downloading(0), VLMModelState::downloading(0.5), VLMModelState::verifying(),
            VLMModelState::ready()};
}

ScriptedModelDownloader::ScriptedModelDownloader(StateCallback onState, VLMModelState initial,
                                                 std::vector<VLMModelState> startScript)
    : m_onState(std::move(onState)), m_startScript(std::move(startScript)), m_current(std::move(initial)) {}

VLMModelState ScriptedModelDownloader::currentState() const {
    std::lock_guard lock(m_mutex);
    return m_current;
}

void ScriptedModelDownloader::start() {
    {
        std::lock_guard lock(m_mutex);
        ++m_starts;
    }
    for (const VLMModelState& state : m_startScript) {
        report(state);
    }
}

void ScriptedModelDownloader::cancel() {
    VLMModelState after = VLMModelState::idle();
    {
        std::lock_guard lock(m_mutex);
        ++m_cancels;
        if (std::holds_alternative<VLMModelState::Ready>(m_current.state)) {
            after = m_current;
        }
    }
    report(after);
}

void ScriptedModelDownloader::deleteDownload() {
    {
        std::lock_guard lock(m_mutex);
        ++m_deletes;
    }
    report(VLMModelState::idle());
}

int ScriptedModelDownloader::startCount() const {
    std::lock_guard lock(m_mutex);
    return m_starts;
}

int ScriptedModelDownloader::cancelCount() const {
    std::lock_guard lock(m_mutex);
    return m_cancels;
}

int ScriptedModelDownloader::deleteCount() const {
    std::lock_guard lock(m_mutex);
    return m_deletes;
}

void ScriptedModelDownloader::report(const VLMModelState& state) {
    {
        std::lock_guard lock(m_mutex);
        m_current = state;
    }
    // Outside the lock, as the live downloader's reports may reach code that asks for the current state.
    if (m_onState) {
        m_onState(state);
    }
}

} // namespace orrinel
