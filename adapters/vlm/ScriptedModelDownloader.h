#pragma once

#include "adapters/vlm/ModelDownloadService.h"

#include <mutex>
#include <vector>

namespace orrinel {

// The caption-model downloader of the UI-test mode and of tests: plays a fixed list of states when a download
// starts, on the calling thread, and touches no network and no folder.
class ScriptedModelDownloader final : public ModelDownloadService {
public:
    // A download that fetches, checks and completes.
    static std::vector<VLMModelState> completingDownload();

    ScriptedModelDownloader(StateCallback onState, VLMModelState initial = VLMModelState::idle(),
                            std::vector<VLMModelState> startScript = completingDownload());

    VLMModelState currentState() const override;
    // Reports every state of the script in order; the last one stays current.
    void start() override;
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
    mutable std::mutex m_mutex;
    VLMModelState m_current;
    int m_starts = 0;
    int m_cancels = 0;
    int m_deletes = 0;
};

} // namespace orrinel
