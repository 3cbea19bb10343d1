/*
 * Plays a fixed list of model states through the state callback and keeps the latest as the
 * current state. parseScript makes such a list from comma-separated text; start reports the whole
 * list in one go or, at the oneAtATime pace, a single state, with advance reporting each further
 * one. m_mutex guards the current state, the play position and the call counters, and is released
 * before each callback.
 */
#include "adapters/vlm/ScriptedModelDownloader.h"

#include "core/foundation/Numbers.h"

#include <string>

namespace orrinel {
namespace {

std::optional<VLMModelState> parseState(std::string_view text) {
    static constexpr std::string_view failedPrefix = "failed:";
    if (text == "idle") {
        return VLMModelState::idle();
    }
    if (text == "verifying") {
        return VLMModelState::verifying();
    }
    if (text == "ready") {
        return VLMModelState::ready();
    }
    if (text.starts_with(failedPrefix)) {
        const auto failure = VLMDownloadFailure::fromRawValue(text.substr(failedPrefix.size()));
        // An unknown failure name makes the state invalid instead of becoming some general
        // failure.
        return failure ? std::optional(VLMModelState::failed(*failure)) : std::nullopt;
    }
    const auto fraction = numbers::parseDouble(text);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. "0.25"
    // is accepted, "1.5" is not.
    if (!fraction || !(*fraction >= 0 && *fraction <= 1)) {
        return std::nullopt;
    }
    return VLMModelState::downloading(*fraction);
}

} // namespace

std::vector<VLMModelState> ScriptedModelDownloader::completingDownload() {
    return {VLMModelState::downloading(0), VLMModelState::downloading(0.5), VLMModelState::verifying(),
            VLMModelState::ready()};
}

// All or nothing: "0.5,ready" gives downloading at 0.5 and then ready, while one bad state
// discards those before it.
std::optional<std::vector<VLMModelState>> ScriptedModelDownloader::parseScript(std::string_view text) {
    std::vector<VLMModelState> script;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto state = parseState(text.substr(0, comma));
        if (!state) {
            return std::nullopt;
        }
        script.push_back(*state);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Without this test the loop would simply end, and "ready," would pass as "ready".
        if (comma != std::string_view::npos && text.empty()) {
            return std::nullopt; // a trailing comma leaves an empty state
        }
    }
    if (script.empty()) {
        return std::nullopt;
    }
    return script;
}

ScriptedModelDownloader::ScriptedModelDownloader(StateCallback onState, VLMModelState initial,
                                                 std::vector<VLMModelState> startScript, Pace pace)
    : m_onState(std::move(onState)), m_startScript(std::move(startScript)), m_pace(pace),
      m_current(std::move(initial)) {}

VLMModelState ScriptedModelDownloader::currentState() const {
    std::lock_guard lock(m_mutex);
    return m_current;
}

// At the oneAtATime pace a further start goes on where the script stands; otherwise each start
// plays it from the beginning.
void ScriptedModelDownloader::start() {
    {
        std::lock_guard lock(m_mutex);
        ++m_starts;
    }
    if (m_pace == Pace::oneAtATime) {
        advance();
        return;
    }
    for (const VLMModelState& state : m_startScript) {
        report(state);
    }
}

bool ScriptedModelDownloader::advance() {
    VLMModelState next;
    {
        std::lock_guard lock(m_mutex);
        if (m_pace != Pace::oneAtATime || m_played == m_startScript.size()) {
            return false;
        }
        // The position moves under the lock, so two callers never get the same step.
        next = m_startScript[m_played++];
    }
    report(next);
    return true;
}

// A ready model stays ready, any other state becomes idle. The play position is kept, so a later
// advance continues the script.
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
        // Stored before the callback, so code that asks for the current state from there gets the
        // one being reported.
        m_current = state;
    }
    // Outside the lock, as the live downloader's reports may reach code that asks for the current state.
    if (m_onState) {
        m_onState(state);
    }
}

} // namespace orrinel
