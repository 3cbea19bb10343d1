/*
 * Checks how the application model drives the caption-model downloader, with a ShellRig whose
 * downloader plays a scripted list of states. A test first fills the rig (state on disk, script,
 * stored settings), then calls startAndWait, acts on the model and settles, and only then compares
 * the published state, the calls the downloader received and the signals reported.
 */
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

using namespace orrinel::testing;

Signal download(DescriberDownloadOutcome outcome) {
    return Signal::describerDownload(outcome);
}

// The table of the caption-model download state: what start-up and a settings change do with the downloader,
// what they publish and which results they report.
TEST(DownloadState, FollowsTheSettingAndReportsEachResultOnce) {
    // The script ends at 0.5 without a final state, so the download is still running when a row
    // applies its second setting. That is what makes a second start or a real cancel possible.
    const std::vector<VLMModelState> stopsHalfway = {VLMModelState::downloading(0),
                                                     VLMModelState::downloading(0.5)};
    struct Case {
        const char* name;
        bool atStart;                 // describesPhotos stored at start-up
        std::optional<bool> switchTo; // then applied, if given
        VLMModelState onDisk;
        std::vector<VLMModelState> script;
        // With false the rig may hold no downloader, so the counts below test rig.downloader first
        // and read as 0; captions switched on then end in failed(other).
        bool makesDownloader;
        VLMModelState expected;
        int starts;
        // Calls to cancel, not reports of it: switching off with the model complete gives 1 call
        // here but 0 in `cancelled`.
        int cancels;
        int completed;
        int cancelled;
    };
    const auto ready = VLMModelState::ready();
    const auto idle = VLMModelState::idle();
    const auto complete = ScriptedModelDownloader::completingDownload();
    const std::vector<Case> cases = {
        {"off, model on disk", false, std::nullopt, ready, complete, true, ready, 0, 0, 0, 0},
        {"off, no model", false, std::nullopt, idle, complete, true, idle, 0, 0, 0, 0},
        {"on, model complete", true, std::nullopt, ready, complete, true, ready, 0, 0, 0, 0},
        {"on, no model: downloads", true, std::nullopt, idle, complete, true, ready, 1, 0, 1, 0},
        {"on while downloading: no second start", true, true, idle, stopsHalfway, true,
         VLMModelState::downloading(0.5), 1, 0, 0, 0},
        {"switched off during a download", true, false, idle, stopsHalfway, true, idle, 1, 1, 0, 1},
        {"switched off with the model complete", true, false, ready, complete, true, ready, 0, 1, 0, 0},
        {"switched off after a failure",
         true,
         false,
         idle,
         {VLMModelState::failed(VLMDownloadFailure::offline)},
         true,
         idle,
         1,
         1,
         0,
         0},
        {"another setting while off", false, false, idle, complete, true, idle, 0, 0, 0, 0},
        {"switched on later", false, true, idle, complete, true, ready, 1, 0, 1, 0},
        {"on without a model folder", true, std::nullopt, idle, complete, false,
         VLMModelState::failed(VLMDownloadFailure::other), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig;
        rig.downloaderInitial = c.onDisk;
        rig.downloadScript = c.script;
        rig.makesDownloader = c.makesDownloader;
        rig.storeSettings([&](Settings& settings) { settings.describesPhotos = c.atStart; });
        ASSERT_TRUE(rig.startAndWait());
        rig.settle();
        if (c.switchTo) {
            Settings changed = rig.model->settings();
            changed.describesPhotos = *c.switchTo;
            changed.renamesOnBatteryToo = !changed.renamesOnBatteryToo; // a change in any case
            bool applied = false;
            rig.model->applySettings(changed, [&] { applied = true; });
            ASSERT_TRUE(rig.wait([&] { return applied; }));
            rig.settle();
        }
        // Traced for "switched off during a download": start-up finds no model and starts once,
        // the script halts at 0.5, the switch calls cancel once, and the state returns to idle
        // with one cancelled signal.
        EXPECT_EQ(rig.model->modelState(), c.expected);
        EXPECT_EQ(rig.downloader ? rig.downloader->startCount() : 0, c.starts);
        EXPECT_EQ(rig.downloader ? rig.downloader->cancelCount() : 0, c.cancels);
        EXPECT_EQ(rig.count(download(DescriberDownloadOutcome::completed)), c.completed);
        EXPECT_EQ(rig.count(download(DescriberDownloadOutcome::cancelled)), c.cancelled);
    }
}

TEST(DownloadState, TheSameFailureTwiceIsReportedOnceAndADifferentOneAgain) {
    ShellRig rig;
    ASSERT_TRUE(rig.startAndWait());
    for (auto failure :
         {VLMDownloadFailure::offline, VLMDownloadFailure::offline, VLMDownloadFailure::diskFull}) {
        // The states are set directly, without a downloader run. A report depends on a change of
        // failure: offline, offline, diskFull gives one signal for the pair and one for the last.
        rig.model->setModelState(VLMModelState::failed(failure));
    }
    rig.settle();
    EXPECT_EQ(rig.count(download(DescriberDownloadOutcome::failedOffline)), 1);
    EXPECT_EQ(rig.count(download(DescriberDownloadOutcome::failedDiskFull)), 1);
}

TEST(DownloadState, RemovingTheDownloadSwitchesCaptionsOffFirst) {
    for (bool captions : {false, true}) {
        SCOPED_TRACE(captions);
        ShellRig rig;
        // A complete model keeps start-up from downloading when captions are on, so the only
        // cancel to be seen is the one caused by removing.
        rig.downloaderInitial = VLMModelState::ready();
        rig.storeSettings([&](Settings& settings) { settings.describesPhotos = captions; });
        ASSERT_TRUE(rig.startAndWait());
        bool removed = false;
        rig.model->removeModelDownload([&] { removed = true; });
        ASSERT_TRUE(rig.wait([&] { return removed; }));
        rig.settle();
        EXPECT_FALSE(rig.store->settings().describesPhotos);
        // Switching captions off brings the one cancel call; with captions already off there is
        // nothing to switch, and the deletion still happens once.
        EXPECT_EQ(rig.downloader->cancelCount(), captions ? 1 : 0);
        EXPECT_EQ(rig.downloader->deleteCount(), 1);
        EXPECT_EQ(rig.model->modelState(), VLMModelState::idle());
        // Nothing was downloading: no cancelled download.
        EXPECT_EQ(rig.count(download(DescriberDownloadOutcome::cancelled)), 0);
    }
}

} // namespace
} // namespace orrinel
