#include "harness/FixtureDescriber.h"
#include "harness/FixtureExtractor.h"
#include "harness/ScriptedDescriber.h"
#include "harness/ScriptedWatcher.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using Response = CaptionFixture::Response;

const DescribeRequest boy{"IMG_0102.png", "abc123"};
// The doubles never read the picture.
const OpenedFile picture("/never/read.png");

TEST(FixtureDescriber, AnswersByTheRequestDigestUnderItsPromptTagAndTheFirstRecordWins) {
    const std::string key = boy.digest("caption-v2");
    FixtureDescriber d(
        {
            {"first", key, Response::caption("A little boy making a fire in the woods."), std::nullopt},
            {"second", key, Response::caption("something else"), std::nullopt},
            {"bad", DescribeRequest{"x.png", "d"}.digest("caption-v2"), Response::unusable("A photo of"),
             std::nullopt},
            {"slow", DescribeRequest{"y.png", "d"}.digest("caption-v2"), Response::timedOut(), std::nullopt},
        },
        "caption-v2", DescriberAvailability::available(), FixtureDescriber::Miss::fail);
    EXPECT_EQ(d.describe(boy, picture).value(), "A little boy making a fire in the woods.");
    EXPECT_EQ(d.describe({"x.png", "d"}, picture).error(), DescribeError::unusable("A photo of"));
    EXPECT_EQ(d.describe({"y.png", "d"}, picture).error(), DescribeError::timedOut());

    const std::string missKey = DescribeRequest{"IMG_0102.png", "changed"}.digest("caption-v2");
    EXPECT_EQ(d.describe({"IMG_0102.png", "changed"}, picture).error(),
              DescribeError::unusable("no caption fixture for IMG_0102.png (digest " + missKey +
                                      "). The image or the prompt tag changed — run `make -C apps/orrinel "
                                      "vlm-fixtures` and read the diff."));
    FixtureDescriber otherTag({{"first", key, Response::caption("x"), std::nullopt}}, "caption-v3",
                              DescriberAvailability::available(), FixtureDescriber::Miss::fallThrough);
    EXPECT_EQ(otherTag.describe(boy, picture).error(), DescribeError::timedOut());
}

TEST(FixtureDescriber, AnUnavailableDescriberLooksAtNothingElse) {
    FixtureDescriber describer({{"first", boy.digest("t"), Response::caption("x"), std::nullopt}}, "t",
                               DescriberAvailability::downloading(0.5), FixtureDescriber::Miss::fail);
    EXPECT_EQ(describer.describe(boy, picture).error(),
              DescribeError::unavailable(DescriberAvailability::downloading(0.5)));
}

TEST(FixtureExtractor, AnswersByNameAloneFailuresFirst) {
    ExtractedContent pdf;
    pdf.sourceFilename = "Rechnung.pdf";
    pdf.text = "Swisscom";
    ExtractedContent composed;
    composed.sourceFilename = "Z\u00fcrich.pdf";
    FixtureExtractor extractor({{"Rechnung.pdf", pdf}, {"Both.pdf", pdf}, {"Z\u00fcrich.pdf", composed}},
                               {{"Both.pdf", ExtractionError::encrypted()}});
    EXPECT_EQ(extractor.extract("/Watched/Downloads/Rechnung.pdf", FileKind::image).value(), pdf);
    EXPECT_EQ(extractor.extract("/Watched/Downloads/Both.pdf", FileKind::pdf).error(),
              ExtractionError::encrypted());
    EXPECT_EQ(extractor.extract("/elsewhere/Zu\u0308rich.pdf", FileKind::pdf).value(), composed);
    EXPECT_EQ(extractor.extract("/Watched/Downloads/rechnung.pdf", FileKind::pdf).error(),
              ExtractionError::unreadable("no fixture for rechnung.pdf"));
    FixtureExtractor empty({}, {});
    EXPECT_EQ(empty.extract("/a/b.txt", FileKind::text).error(),
              ExtractionError::unreadable("no fixture for b.txt"));
}

std::vector<fs::path> drain(FileEventStream stream) {
    std::vector<fs::path> urls;
    while (auto event = stream.next()) {
        urls.push_back(event->url);
    }
    return urls;
}

TEST(ScriptedWatcher, ReplaysTheEventsOfEnabledFoldersInScriptOrderEveryTime) {
    const Uuid on = *Uuid::parse("00000000-0000-0000-0000-0000000000F1");
    const Uuid off = *Uuid::parse("00000000-0000-0000-0000-0000000000F2");
    const Uuid absent = *Uuid::parse("00000000-0000-0000-0000-0000000000F3");
    auto event = [](Uuid folder, const char* url) {
        return FileEvent{folder, url, FileEventKind::appeared, Date{0}, WorkOrigin::arrival};
    };
    ScriptedWatcher watcher(
        {event(on, "/a/3"), event(off, "/b/1"), event(on, "/a/1"), event(absent, "/c/1"), event(on, "/a/2")});
    WatchedFolder enabled;
    enabled.id = on;
    WatchedFolder disabled;
    disabled.id = off;
    disabled.isEnabled = false;

    const std::vector<fs::path> expected = {"/a/3", "/a/1", "/a/2"};
    EXPECT_EQ(drain(watcher.events({enabled, disabled})), expected);
    EXPECT_EQ(drain(watcher.events({disabled, enabled})), expected);
    EXPECT_TRUE(drain(watcher.events({disabled})).empty());
    EXPECT_TRUE(drain(ScriptedWatcher({}).events({enabled})).empty());
}

TEST(ScriptedDescriber, AnswersByCurrentNameOnly) {
    ScriptedDescriber describer(DescriberAvailability::available(),
                                {{"IMG_0102.png", Response::caption("A boy.")},
                                 {"IMG_9172.png", Response::timedOut()},
                                 {"bad.png", Response::unusable("A photo")}});
    EXPECT_EQ(describer.describe({"IMG_0102.png", "one"}, picture).value(), "A boy.");
    EXPECT_EQ(describer.describe({"IMG_0102.png", "two"}, OpenedFile("/x")).value(), "A boy.");
    EXPECT_EQ(describer.describe({"IMG_9172.png", "d"}, picture).error(), DescribeError::timedOut());
    EXPECT_EQ(describer.describe({"bad.png", "d"}, picture).error(), DescribeError::unusable("A photo"));
    EXPECT_EQ(describer.describe({"img_0102.png", "d"}, picture).error(), DescribeError::timedOut());

    ScriptedDescriber downloading(DescriberAvailability::downloading(0.25),
                                  {{"IMG_0102.png", Response::caption("x")}});
    EXPECT_EQ(downloading.describe({"IMG_0102.png", "d"}, picture).error(),
              DescribeError::unavailable(DescriberAvailability::downloading(0.25)));
}

} // namespace
} // namespace orrinel
