/*
 * Runs the renderer against real child processes and checks the image or failure reason that
 * render returns. Most tests write a shell script into a temporary folder and pass its path to the
 * renderer as the helper; one uses a separately built scripted helper. The scripts answer with a
 * decimal byte count on its own line, followed by a body that starts with "image" or "failed".
 * After the failure cases the tests also check that no child process is left.
 */
#include "adapters/extraction/LivePreviewRenderer.h"

#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/extraction/FileFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <thread>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using Case = PreviewFailure::Case;

using testing::childProcesses;

class LivePreviewRendererTest : public ::testing::Test {
protected:
    // A stand-in helper: a shell script that behaves as a good or a broken decoder would.
    std::filesystem::path script(const std::string& name, const std::string& body) {
        // The loops below ask for the same name on each turn and rely on the new body replacing
        // the old one.
        auto file = folder.file(name);
        testing::writeFile(file, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    testing::TemporaryFolder folder;
    // Declared after folder because its initializer writes into it. The content is no real image,
    // which is enough because the scripts never decode it.
    const std::filesystem::path picture = folder.write("photo.jpg", "any bytes");
};

TEST_F(LivePreviewRendererTest, TheHelperGetsTheFileTheBoundAndTheExtractorsLimits) {
    const auto arguments = folder.file("arguments");
    // A one-pixel image: "image 1 1\n" and four bytes.
    LivePreviewRenderer renderer(script("helper", "printf '%s\\n' \"$@\" > " +
                                                      testing::shellQuoted(arguments) +
                                                      "\nprintf '14\\nimage 1 1\\n\\001\\002\\003\\004'"));
    auto image = renderer.render(picture, extraction::PreviewKind::picture, 640, 480);
    ASSERT_TRUE(image) << image.error().detail;
    EXPECT_EQ(*image, (extraction::PreviewImage{1, 1, {1, 2, 3, 4}}));
    const auto cpuSeconds = LiveExtractor().processorSecondsPerFile();
    // Comparing the whole file, one argument per line, fixes the order as well as the values: an
    // extra, missing or swapped argument fails the test.
    EXPECT_EQ(testing::readFile(arguments), "--cpu-seconds\n" + std::to_string(cpuSeconds) +
                                                "\n--memory-bytes\n" +
                                                std::to_string(LiveExtractor::memoryLimitBytes) +
                                                "\npicture\n640\n480\n" + picture.string() + "\n");
}

TEST_F(LivePreviewRendererTest, ADecoderThatFailsCrashesOrMisbehavesGivesAFailureAndNoProcessStays) {
    struct Misbehaviour {
        const char* name;
        std::string body;
        Case expected;
    };
    // The framed replies carry correct counts, so they fail for what they say: "failed\n" is 7
    // bytes and "not a picture" 13, making 20; "image 9999 1\n" is 13 and the digits and letters
    // 12, making 25. In the reply with "more", the 14 counted bytes are a good image and only the
    // 4 bytes after them are wrong. The kill lines signal the shell itself through $$.
    const Misbehaviour cases[] = {
        {"says it cannot", "printf '20\\nfailed\\nnot a picture'", Case::undecodable},
        {"crashes", "kill -SEGV $$", Case::crashed},
        {"runs out of memory", "kill -KILL $$", Case::crashed},
        {"exits without a word", "exit 3", Case::unavailable},
        {"garbled reply", "echo 'not a reply'", Case::unavailable},
        {"image beyond the bound", "printf '25\\nimage 9999 1\\n0123456789ab'", Case::unavailable},
        {"reply after the frame", "printf '14\\nimage 1 1\\n\\001\\002\\003\\004more'", Case::unavailable},
        // Stopped as soon as it says more than any reply may hold, not at the deadline.
        {"endless output", "exec yes", Case::unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LivePreviewRenderer renderer(script("helper", c.body), 10s);
        const auto started = std::chrono::steady_clock::now();
        auto image = renderer.render(picture, extraction::PreviewKind::picture, 64, 64);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().reason, c.expected) << image.error().detail;
        // Half the 10 s deadline, so a pass shows that the helper's exit or output ended the call
        // and not the timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_TRUE(childProcesses().empty());
    }
    // A path with nothing behind it has to come back as a failure value as well, not as an
    // exception.
    LivePreviewRenderer missing(folder.file("no-such-helper"));
    auto image = missing.render(picture, extraction::PreviewKind::page, 64, 64);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().reason, Case::unavailable);
}

TEST_F(LivePreviewRendererTest, ADecoderThatHangsIsKilledAtTheDeadline) {
    // One that keeps its output open and one that closed it but has not ended.
    for (const auto* body : {"exec sleep 30", "exec sleep 30 >/dev/null"}) {
        SCOPED_TRACE(body);
        // With exec, sleep takes over the shell's own process, so no separate child can outlive
        // the kill. In the second script the renderer's pipe reaches its end at once while the
        // process lives on.
        LivePreviewRenderer renderer(script("helper", body), 500ms);
        const auto started = std::chrono::steady_clock::now();
        auto image = renderer.render(picture, extraction::PreviewKind::picture, 64, 64);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().reason, Case::timedOut);
        // The lower bound, 50 ms under the deadline to allow for timer slack, shows that a closed
        // output alone does not end the wait. The upper one is far below the 30 s sleep.
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 3s);
        EXPECT_TRUE(childProcesses().empty());
    }
}

// Rapid previews: a new one stops the helper of the one before, and its own starts only once that helper has
// been killed and reaped, so no two hold their memory at once.
TEST_F(LivePreviewRendererTest, ANewPreviewEndsTheHelperOfTheOneBefore) {
    const auto firstPid = folder.file("first.pid");
    const auto seen = folder.file("seen");
    // The first helper writes down its process id and hangs; the next one looks for it and answers at once.
    const std::string pid = testing::shellQuoted(firstPid.string());
    // The script takes its role from whether the pid file exists. Writing to a .tmp name and
    // renaming it means the file never appears without its content. kill -0 sends no signal and
    // also succeeds for a killed process nobody has reaped, so "gone" needs both the kill and the
    // reaping.
    const std::string body =
        "if [ -e " + pid + " ]; then\n" + "  if kill -0 \"$(cat " + pid +
        ")\" 2>/dev/null; then echo running; else echo gone; fi > " + testing::shellQuoted(seen.string()) +
        "\n" + "  printf '14\\nimage 1 1\\n\\001\\002\\003\\004'\n" + "else\n" + "  echo $$ > " + pid +
        ".tmp && mv " + pid + ".tmp " + pid + "\n" + "  exec sleep 30\n" + "fi";
    // The deadline is twice the 10 s allowed at the end, so the first preview cannot pass by
    // timing out.
    LivePreviewRenderer renderer(script("helper", body), 20s);
    std::optional<Expected<extraction::PreviewImage, PreviewFailure>> first;
    // Comes after renderer and first so that, if an assertion leaves the test early, the thread is
    // joined before the objects it refers to are destroyed.
    std::jthread previewing(
        [&] { first = renderer.render(picture, extraction::PreviewKind::picture, 64, 64); });
    const auto started = std::chrono::steady_clock::now();
    // Without this wait the second render could start before the first, and the roles in the
    // script would be swapped.
    while (!std::filesystem::exists(firstPid) && std::chrono::steady_clock::now() - started < 10s) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(std::filesystem::exists(firstPid));

    auto second = renderer.render(picture, extraction::PreviewKind::picture, 64, 64);
    // first is written by the other thread and may be read only after the join.
    previewing.join();
    ASSERT_TRUE(second) << second.error().detail;
    EXPECT_EQ(*second, (extraction::PreviewImage{1, 1, {1, 2, 3, 4}}));
    EXPECT_EQ(testing::readFile(seen), "gone\n");
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(*first);
    EXPECT_EQ(first->error().reason, Case::superseded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(childProcesses().empty());
}

TEST_F(LivePreviewRendererTest, TheHelperTakesOnTheLimitsBeforeDecoding) {
#if defined(__SANITIZE_ADDRESS__)
    const std::string memory = "none"; // the sanitizer needs more address space than any limit leaves
#else
    const std::string memory = std::to_string(LiveExtractor::memoryLimitBytes);
#endif
    LivePreviewRenderer renderer(ORRINEL_SCRIPTED_PREVIEW_HELPER);
    // This helper puts the limits it finds in force and the request it received into the detail of
    // a failed reply, so the test can read them from the error.
    auto told =
        renderer.render(folder.write("limits.pdf", "%PDF"), extraction::PreviewKind::page, 1240, 1754);
    ASSERT_FALSE(told);
    EXPECT_EQ(told.error().reason, Case::undecodable);
    EXPECT_EQ(told.error().detail, "memory " + memory + " processor " +
                                       std::to_string(LiveExtractor().processorSecondsPerFile()) +
                                       " core 0 page 1240x1754");
    // The same renderer serves again after a failure. The reply is smaller than the 2 by 2 bound,
    // and 2 × 1 pixels at four bytes each give the 8 bytes expected.
    auto image = renderer.render(picture, extraction::PreviewKind::picture, 2, 2);
    ASSERT_TRUE(image) << image.error().detail;
    EXPECT_EQ(*image, (extraction::PreviewImage{2, 1, std::vector<uint8_t>(8, 0xFF)}));
}

TEST(LivePreviewRenderer, LooksForItsHelperBesideTheProgram) {
    // The link leads to the running test binary, so the expected folder does not depend on the
    // working directory.
    EXPECT_EQ(LivePreviewRenderer::defaultHelperPath(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orrinel-preview");
}

} // namespace
} // namespace orrinel
