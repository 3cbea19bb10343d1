#pragma once

#include "adapters/vlm/ModelDownloadService.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace orrinel {

// The caption-model downloader of the UI-test mode and of tests: plays a fixed list of states when a download
// starts, on the calling thread, and touches no network and no folder.
class ScriptedModelDownloader final : public ModelDownloadService {
public:
    // How a start plays the script.
    enum class Pace {
        whole,      // every state, in order, on each start
        oneAtATime, // one state per start or advance, so that each can be seen before the next; the script is
                    // played once through, and its last state stays
    };

    // A download that fetches, checks and completes.
    static std::vector<VLMModelState> completingDownload();
    // States written one after another, separated by commas: a fraction for a download under way ("0.426"),
    // "idle", "verifying", "ready", or "failed:" and a failure's raw value ("failed:offline"). None when any
    // of them does not read, or there is none.
    static std::optional<std::vector<VLMModelState>> parseScript(std::string_view text);

    ScriptedModelDownloader(StateCallback onState, VLMModelState initial = VLMModelState::idle(),
                            std::vector<VLMModelState> startScript = completingDownload(),
                            Pace pace = Pace::whole);

    VLMModelState currentState() const override;
    // Reports the script's states in order (all of them, or the next one, as paced); the last one reported
    // stays current.
    void start() override;
    // Paced one at a time: reports the next state of the script; false when none is left or the whole script
    // plays on each start.
    bool advance();
    // A complete model stays; anything else goes back to idle, which is reported.
    void cancel() override;
    // Back to idle, reported.
    void deleteDownload() override;

    int startCount() const;
    int cancelCount() const;
    int deleteCount() const;

private:
    void report(const VLMModelState& state);

    const StateCallback m_onState;
    const std::vector<VLMModelState> m_startScript;
    const Pace m_pace;
    mutable std::mutex m_mutex;
    VLMModelState m_current;
    std::size_t m_played = 0; // states of the script reported so far, paced one at a time
    int m_starts = 0;
    int m_cancels = 0;
    int m_deletes = 0;
};

} // namespace orrinel
