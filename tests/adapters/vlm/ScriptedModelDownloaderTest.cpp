/*
 * Checks how a scripted list of model states is read from text and then played through a report
 * callback. Text gives either a full list of states or nothing. Playback is checked at two paces:
 * one state for each start or advance, with the place in the script kept between calls, and the
 * whole script on each start. The tests compare what was reported with the downloader's current
 * state.
 */
#include "adapters/vlm/ScriptedModelDownloader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orrinel {
namespace {

TEST(ScriptedModelDownloader, ReadsAScriptOnlyWhenEveryStateReads) {
    using Script = std::optional<std::vector<VLMModelState>>;
    struct Case {
        const char* text;
        Script expected;
    };
    // Both ends of the fraction range are accepted, so 0 and 1 read as downloading while 1.5 and
    // -0.1 do not. One bad piece refuses the whole text: "0.5,,ready" gives nullopt although its
    // first and last pieces are good.
    const std::vector<Case> cases{
        {"0.426,0.999,verifying,failed:offline,ready",
         std::vector{VLMModelState::downloading(0.426), VLMModelState::downloading(0.999),
                     VLMModelState::verifying(), VLMModelState::failed(VLMDownloadFailure::offline),
                     VLMModelState::ready()}},
        {"0,1,idle",
         std::vector{VLMModelState::downloading(0), VLMModelState::downloading(1), VLMModelState::idle()}},
        {"failed:diskFull", std::vector{VLMModelState::failed(VLMDownloadFailure::diskFull)}},
        {"", std::nullopt},
        {"0.5,", std::nullopt},
        {",0.5", std::nullopt},
        {"0.5,,ready", std::nullopt},
        {"1.5", std::nullopt},
        {"-0.1", std::nullopt},
        {"nan", std::nullopt},
        {"Ready", std::nullopt},
        {"failed:", std::nullopt},
        {"failed:Offline", std::nullopt},
        {"0.5 ,ready", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(ScriptedModelDownloader::parseScript(test.text), test.expected);
    }
}

TEST(ScriptedModelDownloader, PacedOneAtATimeEachStartOrAdvancePlaysTheNextStateOnce) {
    std::vector<VLMModelState> reported;
    ScriptedModelDownloader downloader(
        [&](const VLMModelState& state) { reported.push_back(state); }, VLMModelState::idle(),
        {VLMModelState::downloading(0.426), VLMModelState::failed(VLMDownloadFailure::offline),
         VLMModelState::ready()},
        ScriptedModelDownloader::Pace::oneAtATime);
    EXPECT_EQ(downloader.currentState(), VLMModelState::idle());

    downloader.start();
    EXPECT_EQ(reported, std::vector{VLMModelState::downloading(0.426)});
    EXPECT_TRUE(downloader.advance());
    EXPECT_EQ(downloader.currentState(), VLMModelState::failed(VLMDownloadFailure::offline));
    // A new start (Try again) goes on with the script where it stopped.
    downloader.start();
    EXPECT_EQ(downloader.currentState(), VLMModelState::ready());

    // Played through: the last state stays, and nothing more is reported.
    EXPECT_FALSE(downloader.advance());
    downloader.start();
    // The three reports come from start, advance and start; the last start finds the script used
    // up and reports nothing. It still counts, so startCount reaches 3 from starts alone.
    EXPECT_EQ(reported.size(), 3u);
    EXPECT_EQ(downloader.currentState(), VLMModelState::ready());
    EXPECT_EQ(downloader.startCount(), 3);
}

TEST(ScriptedModelDownloader, PlayedWholeEachStartPlaysEveryStateAndAdvanceNothing) {
    std::vector<VLMModelState> reported;
    ScriptedModelDownloader downloader([&](const VLMModelState& state) { reported.push_back(state); });
    EXPECT_FALSE(downloader.advance());
    EXPECT_TRUE(reported.empty());
    downloader.start();
    downloader.start();
    std::vector<VLMModelState> twice = ScriptedModelDownloader::completingDownload();
    // The copy gives insert a source apart from its target, since a vector's own iterators may not
    // be the range inserted into it.
    const auto once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(reported, twice);
    EXPECT_EQ(downloader.currentState(), VLMModelState::ready());
}

} // namespace
} // namespace orrinel
