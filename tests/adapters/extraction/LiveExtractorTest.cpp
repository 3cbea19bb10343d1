#include "adapters/extraction/LiveExtractor.h"

#include "adapters/extraction/media/InProcessExtractor.h"
#include "platform/files/FileDescriptor.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/process/ChildProcess.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/ImageFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <signal.h>
#include <stdlib.h>
#include <stop_token>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace orrinel {
namespace {

using namespace std::chrono_literals;
using testing::shellQuoted;

// Every child of this process, running or not yet reaped.
std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        pid_t child = 0;
        while (listed >> child) {
            children.insert(child);
        }
    }
    return children;
}

const std::filesystem::path helper = ORRINEL_EXTRACT_HELPER;
// Runs the helper's own loop but crashes, hangs or burns processor time on cue (see ScriptedHelper.cpp).
const std::filesystem::path scriptedHelper = ORRINEL_SCRIPTED_HELPER;
// Text recognition on a busy machine, or under the sanitizers, may need longer than the application allows.
constexpr auto generousTimeout = 180s;

class LiveExtractorTest : public ::testing::Test {
protected:
    // A stand-in helper: a shell script that behaves badly in the way a broken reader would.
    std::filesystem::path script(const std::string& name, const std::string& body) {
        auto file = folder.file(name);
        testing::writeFile(file, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    // A stand-in that misbehaves the first time it is started and is the real helper after that.
    std::filesystem::path failingOnce(const std::string& name, const std::string& body) {
        return script(name, "if mkdir \"$0.failed\" 2>/dev/null; then\n" + body + "\nfi\nexec " +
                                shellQuoted(helper.string()) + " \"$@\"");
    }

    std::filesystem::path textFile(const std::string& name, const std::string& text) {
        auto file = folder.file(name);
        testing::writeFile(file, text);
        return file;
    }

    std::filesystem::path bornDigitalPdf() {
        testing::PdfWriter pdf;
        pdf.info = {
            {"Title", "Quarterly report"}, {"Keywords", "report; q3"}, {"CreationDate", "D:20260930Z"}};
        pdf.addTextPage({"Revenue grew"}).addTextPage({"Costs fell"}).addTextPage({"Outlook"});
        auto file = folder.file("report.pdf");
        pdf.write(file);
        return file;
    }

    testing::TemporaryFolder folder;
};

TEST_F(LiveExtractorTest, TheHelperGivesWhatTheInProcessPathsGive) {
    auto text = folder.file("notes.txt");
    testing::writeFile(text, "caf\xE9 au lait");
    auto photo = folder.file("photo.jpg");
    testing::writePicture(photo, testing::gradient(120, 80));
    testing::writeExif(photo, {{"Exif.Image.Model", "Pocket Camera 7"}, {"Exif.Image.Artist", "Jos\xE9"}});
    auto movie = folder.file("clip.mkv");
    ASSERT_TRUE(testing::run("ffmpeg -nostdin -f lavfi -i color=c=blue:s=32x32:d=1:r=10 -c:v mpeg4 "
                             "-metadata title=Harbour -metadata creation_time=2026-07-14T09:30:00.25Z " +
                             shellQuoted(movie.string())));
    struct Case {
        std::filesystem::path file;
        FileKind kind;
    };
    const Case cases[] = {
        {bornDigitalPdf(), FileKind::pdf}, {text, FileKind::text},
        {photo, FileKind::image},          {photo, FileKind::screenshot},
        {movie, FileKind::video},          {folder.file("garbage.pdf"), FileKind::pdf},
    };
    testing::writeFile(folder.file("garbage.pdf"), std::string(1000, '\x7f'));
    LiveExtractor live(generousTimeout, helper);
    InProcessExtractor inProcess;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " as " + std::string(c.kind.rawValue()));
        auto expected = inProcess.extract(c.file, c.kind);
        auto got = live.extract(c.file, c.kind);
        EXPECT_EQ(got, expected);
    }
}

// Every reader in the helper reads the file it was sent as a descriptor and nothing by its path: a file
// opened, then removed, with another file of the same name put at its path, is read as the file that was
// opened.
TEST_F(LiveExtractorTest, EveryReaderReadsTheOpenedFileNotWhatItsPathHoldsNow) {
    const std::filesystem::path opened = folder.file("opened");
    const std::filesystem::path stranger = folder.file("stranger");
    std::filesystem::create_directories(opened);
    std::filesystem::create_directories(stranger);
    auto writePdf = [](const std::filesystem::path& file, const std::string& words) {
        testing::PdfWriter pdf;
        pdf.info = {{"Title", words}};
        pdf.addTextPage({words});
        pdf.write(file);
    };
    auto writePhoto = [](const std::filesystem::path& file, const std::string& model) {
        testing::writePicture(file, testing::gradient(120, 80));
        testing::writeExif(file, {{"Exif.Image.Model", model}});
    };
    auto writeMovie = [](const std::filesystem::path& file, const std::string& title) {
        return testing::run(
            "ffmpeg -nostdin -loglevel error -f lavfi -i color=c=blue:s=32x32:d=1:r=10 -c:v mpeg4 "
            "-metadata title=" +
            title + " " + shellQuoted(file.string()));
    };
    writePdf(opened / "report.pdf", "Opened report");
    writePdf(stranger / "report.pdf", "Stranger report");
    testing::writeFile(opened / "notes.txt", "opened notes");
    testing::writeFile(stranger / "notes.txt", "stranger notes, longer");
    writePhoto(opened / "photo.jpg", "Opened Camera");
    writePhoto(stranger / "photo.jpg", "Stranger Camera");
    ASSERT_TRUE(writeMovie(opened / "clip.mkv", "Opened"));
    ASSERT_TRUE(writeMovie(stranger / "clip.mkv", "Stranger"));
    struct Case {
        const char* name;
        FileKind kind;
    };
    const Case cases[] = {{"report.pdf", FileKind::pdf},
                          {"notes.txt", FileKind::text},
                          {"photo.jpg", FileKind::image},
                          {"clip.mkv", FileKind::video}};
    LiveExtractor live(generousTimeout, helper);
    InProcessExtractor inProcess;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = opened / c.name;
        const auto expected = inProcess.extract(path, c.kind);
        ASSERT_TRUE(expected);
        auto descriptor =
            std::make_shared<platform::FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(*descriptor);
        std::filesystem::remove(path);
        std::filesystem::rename(stranger / c.name, path);
        const auto now = inProcess.extract(path, c.kind);
        ASSERT_NE(now, expected) << "the case tells the two files apart";

        const OpenedFile file(path, descriptor->get(), descriptor);
        EXPECT_EQ(live.extract(file, c.kind, {}), expected);
        EXPECT_EQ(inProcess.extract(file, c.kind, {}), expected);
    }
}

// A quit does not wait for a file being read: its helper is stopped at once and the call gives up.
TEST_F(LiveExtractorTest, AStopEndsTheReadingAtOnceAndItsHelperWithIt) {
    LiveExtractor extractor(generousTimeout, scriptedHelper);
    ASSERT_TRUE(extractor.extract(folder.file("pid"), FileKind::text));
    ASSERT_EQ(childProcesses().size(), 1u);
    const auto hang = textFile("hang.txt", "never read to the end");
    std::stop_source quit;
    std::jthread quitting([&] {
        std::this_thread::sleep_for(300ms);
        quit.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = extractor.extract(OpenedFile(hang), FileKind::text, quit.get_token());
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<ExtractionError::Unreadable>(result.error().reason));
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(childProcesses().empty()) << "the helper was stopped and reaped";

    // Asked to stop before it begins, it starts no helper at all.
    const auto notes = textFile("notes.txt", "readable");
    EXPECT_FALSE(extractor.extract(OpenedFile(notes), FileKind::text, quit.get_token()));
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_EQ(extractor.extract(notes, FileKind::text)->text, "readable");
}

TEST_F(LiveExtractorTest, ABornDigitalPdfComesBackWhole) {
    auto content = LiveExtractor(generousTimeout, helper).extract(bornDigitalPdf(), FileKind::pdf);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, "Revenue grew\nCosts fell\nOutlook\n");
    EXPECT_EQ(content->metadata.at(MetadataKey::keywords), "report, q3");
    EXPECT_EQ(content->pageCount, 3);
}

TEST_F(LiveExtractorTest, ALockedPdfIsEncrypted) {
    auto plain = bornDigitalPdf();
    auto locked = folder.file("locked.pdf");
    ASSERT_TRUE(testing::run("qpdf --encrypt secret secret 256 -- " + shellQuoted(plain.string()) + " " +
                             shellQuoted(locked.string())));
    auto result = LiveExtractor(generousTimeout, helper).extract(locked, FileKind::pdf);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::encrypted());
}

TEST_F(LiveExtractorTest, OtherFilesAreUnsupportedWithoutStartingTheHelper) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, script("never", "touch \"$0.ran\""));
    auto result = extractor.extract(folder.file("missing.zip"), FileKind::other);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::unsupported(FileKind::other));
    EXPECT_FALSE(std::filesystem::exists(folder.file("never.ran")));
}

TEST_F(LiveExtractorTest, AHelperThatMisbehavesGivesUnreadableAndTheNextFileIsReadByAFreshOne) {
    struct Case {
        const char* name;
        std::string body;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"crash", "kill -SEGV $$", "crashed"},
        {"abort", "kill -ABRT $$", "crashed"},
        {"exit status", "exit 3", "exit status 3"},
        {"no reply", "exit 0", "exit status 0"},
        {"short reply", R"(printf '100\n{"content":'; exit 0)", "exit status 0"},
        {"garbled reply", "echo 'not json'; exec sleep 30", "malformed"},
        {"reply not JSON", R"(printf '8\nnot json'; exec sleep 30)", "malformed"},
        {"reply out of step", R"(printf '30\n{"error":{"case":"encrypted"}}2\n{}'; exec sleep 30)",
         "malformed"},
        {"reply too long", R"(printf '99999999\n'; exec sleep 30)", "too long"},
    };
    auto pdf = bornDigitalPdf();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveExtractor extractor(generousTimeout, failingOnce(c.name, c.body));
        auto started = std::chrono::steady_clock::now();
        auto result = extractor.extract(pdf, FileKind::pdf);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s); // nobody waits for the sleeping ones
        ASSERT_FALSE(result);
        auto* unreadable = std::get_if<ExtractionError::Unreadable>(&result.error().reason);
        ASSERT_NE(unreadable, nullptr);
        EXPECT_NE(unreadable->reason.find(c.reasonPart), std::string::npos) << unreadable->reason;

        // The failed helper is gone; the next file on the same extractor gets a fresh, working one.
        auto next = extractor.extract(pdf, FileKind::pdf);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text, "Revenue grew\nCosts fell\nOutlook\n");
        EXPECT_EQ(childProcesses().size(), 1u);
    }
    EXPECT_TRUE(childProcesses().empty());
    auto missing = LiveExtractor(5s, folder.file("no-such-helper")).extract(pdf, FileKind::pdf);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(std::holds_alternative<ExtractionError::Unreadable>(missing.error().reason));
}

TEST_F(LiveExtractorTest, AKeptHelperThatCrashesOrHangsOnAFileIsReplacedForTheNext) {
    LiveExtractor extractor(3s, scriptedHelper);
    auto notes = textFile("notes.txt", "still readable");
    auto whoAnswers = [&](const std::string& name) {
        auto content = extractor.extract(folder.file(name), FileKind::text);
        return content ? content->text.value_or("") : "failed";
    };
    auto first = whoAnswers("pid-1");
    EXPECT_EQ(whoAnswers("pid-2"), first) << "one helper serves file after file";

    auto crashed = extractor.extract(textFile("crash.txt", "x"), FileKind::text);
    ASSERT_FALSE(crashed);
    auto* unreadable = std::get_if<ExtractionError::Unreadable>(&crashed.error().reason);
    ASSERT_NE(unreadable, nullptr);
    EXPECT_NE(unreadable->reason.find("crashed"), std::string::npos) << unreadable->reason;
    auto afterCrash = whoAnswers("pid-3");
    EXPECT_NE(afterCrash, first);
    EXPECT_EQ(extractor.extract(notes, FileKind::text)->text, "still readable");

    auto started = std::chrono::steady_clock::now();
    auto hung = extractor.extract(textFile("hang.txt", "x"), FileKind::text);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(hung);
    EXPECT_EQ(hung.error(), ExtractionError::timedOut());
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 8s);
    auto afterHang = whoAnswers("pid-4");
    EXPECT_NE(afterHang, afterCrash);
    EXPECT_EQ(extractor.extract(notes, FileKind::text)->text, "still readable");
    // The crashed and the hung helper are reaped; only the one now idle is left.
    EXPECT_EQ(childProcesses(), std::set<pid_t>{static_cast<pid_t>(std::stoi(afterHang))});
}

TEST_F(LiveExtractorTest, AHelperIsRetiredAfterItsShareOfFiles) {
    LiveExtractor extractor(generousTimeout, scriptedHelper);
    auto whoAnswers = [&] {
        auto content = extractor.extract(folder.file("pid"), FileKind::text);
        return content ? content->text.value_or("") : "failed";
    };
    auto first = whoAnswers();
    for (int file = 2; file <= LiveExtractor::filesPerHelper; ++file) {
        ASSERT_EQ(whoAnswers(), first) << "file " << file;
    }
    auto next = whoAnswers();
    EXPECT_NE(next, first);
    EXPECT_NE(next, "failed");
    EXPECT_EQ(childProcesses(), std::set<pid_t>{static_cast<pid_t>(std::stoi(next))});
}

TEST_F(LiveExtractorTest, TheProcessorTimeLimitHoldsForEachFileOnItsOwn) {
    // The scripted helper gives each file between one and two seconds of processor time.
    LiveExtractor extractor(60s, scriptedHelper);
    auto before = extractor.extract(folder.file("pid"), FileKind::text);
    ASSERT_TRUE(before);
    auto burning = textFile("burn.txt", "600");
    for (int file = 1; file <= 6; ++file) {
        SCOPED_TRACE(file);
        auto content = extractor.extract(burning, FileKind::text);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->text, "600");
    }
    // Well over the limit in all, yet every file got its own share from the same helper.
    EXPECT_EQ(extractor.extract(folder.file("pid"), FileKind::text)->text, before->text);

    auto started = std::chrono::steady_clock::now();
    auto result = extractor.extract(textFile("burn-long.txt", "20000"), FileKind::text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::timedOut());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_TRUE(extractor.extract(burning, FileKind::text));
}

TEST_F(LiveExtractorTest, AHelperThatHangsIsKilledAtTheTimeLimit) {
    auto hanging = script("hang", "exec sleep 30");
    auto started = std::chrono::steady_clock::now();
    auto result = LiveExtractor(700ms, hanging).extract(bornDigitalPdf(), FileKind::pdf);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::timedOut());
    EXPECT_GE(took, 700ms);
    EXPECT_LT(took, 5s);

    // A helper that closes its output but stays is stopped the same way.
    auto lingering = script("linger", "exec >&-; exec sleep 30");
    started = std::chrono::steady_clock::now();
    result = LiveExtractor(700ms, lingering).extract(bornDigitalPdf(), FileKind::pdf);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::timedOut());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(LiveExtractorTest, ManyFilesThroughOneExtractorEachGiveTheirOwnContent) {
    LiveExtractor extractor(generousTimeout, helper);
    for (int file = 1; file <= 30; ++file) {
        SCOPED_TRACE(file);
        std::string words = "file number " + std::to_string(file);
        if (file % 2 == 0) {
            testing::PdfWriter pdf;
            pdf.addTextPage({words});
            auto path = folder.file("document " + std::to_string(file) + ".pdf");
            pdf.write(path);
            auto content = extractor.extract(path, FileKind::pdf);
            ASSERT_TRUE(content);
            EXPECT_EQ(content->text, words + "\n");
            EXPECT_EQ(content->sourceFilename, path.filename().string());
        } else {
            // Requests are framed, so any name reaches the helper whole.
            auto path = textFile("note\n" + std::to_string(file) + " \xC2\xAB\x01\xC2\xBB.txt", words);
            auto content = extractor.extract(path, FileKind::text);
            ASSERT_TRUE(content);
            EXPECT_EQ(content->text, words);
            EXPECT_EQ(content->sourceFilename, path.filename().string());
        }
    }
    EXPECT_EQ(childProcesses().size(), 1u) << "one helper read them all";
}

TEST_F(LiveExtractorTest, SeveralFilesCanBeReadAtOnceAndNoHelperOutlivesTheExtractor) {
    constexpr int threads = 6;
    constexpr int filesEach = 8;
    std::vector<std::filesystem::path> files;
    for (int thread = 0; thread < threads; ++thread) {
        for (int file = 0; file < filesEach; ++file) {
            std::string name = "t" + std::to_string(thread) + "-" + std::to_string(file);
            files.push_back(textFile(name + ".txt", "text of " + name));
        }
    }
    {
        LiveExtractor extractor(generousTimeout, helper);
        std::vector<std::future<std::vector<std::string>>> running;
        for (int thread = 0; thread < threads; ++thread) {
            running.push_back(std::async(std::launch::async, [&, thread] {
                std::vector<std::string> texts;
                for (int file = 0; file < filesEach; ++file) {
                    auto content = extractor.extract(files[thread * filesEach + file], FileKind::text);
                    texts.push_back(content ? content->text.value_or("") : "failed");
                }
                return texts;
            }));
        }
        for (int thread = 0; thread < threads; ++thread) {
            auto texts = running[thread].get();
            for (int file = 0; file < filesEach; ++file) {
                EXPECT_EQ(texts[file], "text of t" + std::to_string(thread) + "-" + std::to_string(file));
            }
        }
        // The threads that started the helpers are gone; the kept helpers still answer.
        EXPECT_EQ(extractor.extract(files.front(), FileKind::text)->text, "text of t0-0");
        auto kept = childProcesses().size();
        EXPECT_GE(kept, 1u);
        EXPECT_LE(kept, LiveExtractor::maximumIdleHelpers);
    }
    EXPECT_TRUE(childProcesses().empty());
}

// Waits up to ten seconds for the condition.
template <class Condition> bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST_F(LiveExtractorTest, PreparingStartsOneHelperAheadWithoutWaitingForIt) {
    // A helper that takes a second to start: preparing must not wait for it.
    auto slowStart =
        script("slow-start", "sleep 1; exec " + shellQuoted(scriptedHelper.string()) + " \"$@\"");
    LiveExtractor extractor(generousTimeout, slowStart);
    auto started = std::chrono::steady_clock::now();
    extractor.prepare();
    extractor.prepare();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms);
    ASSERT_TRUE(eventually([&] { return extractor.waitingHelpers() == 1; }));
    auto ahead = childProcesses();
    ASSERT_EQ(ahead.size(), 1u);
    // Up once the shell has become the helper.
    ASSERT_TRUE(eventually([&] {
        return testing::readFile("/proc/" + std::to_string(*ahead.begin()) + "/comm") == "orrinel-extract\n";
    }));

    // The first file is read by the helper started ahead; no second one is started.
    started = std::chrono::steady_clock::now();
    auto content = extractor.extract(folder.file("pid"), FileKind::text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 900ms);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, std::to_string(*ahead.begin()));
    EXPECT_EQ(childProcesses(), ahead);
}

TEST_F(LiveExtractorTest, HelpersAtRestHoldLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own bookkeeping makes every helper heavy";
#endif
    auto photo = folder.file("photo.jpg");
    testing::writePicture(photo, testing::gradient(640, 480));
    auto readAtOnce = [&](LiveExtractor& extractor, const std::filesystem::path& file, FileKind kind) {
        std::vector<std::future<bool>> running;
        for (int thread = 0; thread < 3; ++thread) {
            running.push_back(
                std::async(std::launch::async, [&] { return extractor.extract(file, kind).hasValue(); }));
        }
        for (auto& read : running) {
            EXPECT_TRUE(read.get());
        }
    };
    struct Case {
        const char* name;
        bool prepared;
        std::filesystem::path file;
        FileKind kind;
        std::size_t waitingAtRest;
    };
    const Case cases[] = {
        // Helpers that read pictures keep text recognition and OpenCV loaded: all end, and a prepared
        // extractor starts one fresh helper in their place.
        {"pictures, prepared", true, photo, FileKind::image, 1},
        {"pictures", false, photo, FileKind::image, 0},
        // Helpers that read only text are lean: one stays.
        {"text", false, textFile("notes.txt", "lean"), FileKind::text, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveExtractor extractor(generousTimeout, helper, 300ms);
        if (c.prepared) {
            extractor.prepare();
        }
        readAtOnce(extractor, c.file, c.kind);
        EXPECT_GE(extractor.waitingHelpers(), 1u);
        if (c.kind == FileKind::image) {
            EXPECT_GT(extractor.waitingMemoryBytes(), LiveExtractor::restingMemoryBytes)
                << "a helper that read a picture is heavy; otherwise this test shows nothing";
        }
        // The heavy helpers end one by one as each one's rest comes, so a moment with the right count can
        // still hold a heavy one: rest is reached when count and memory agree.
        EXPECT_TRUE(eventually([&] {
            return extractor.waitingHelpers() == c.waitingAtRest &&
                   childProcesses().size() == c.waitingAtRest &&
                   extractor.waitingMemoryBytes() <= LiveExtractor::restingMemoryBytes;
        })) << extractor.waitingHelpers()
            << " waiting, holding " << extractor.waitingMemoryBytes() << " bytes";
        // Rest is no end: the next file is read as before.
        auto content = extractor.extract(c.file, c.kind);
        EXPECT_TRUE(content);
    }
    EXPECT_TRUE(childProcesses().empty());
}

// The threads of a running process.
int threadsOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Threads:")) {
            return std::stoi(line.substr(8));
        }
    }
    return 0;
}

TEST_F(LiveExtractorTest, AHelperRecognisesTextOnOneThread) {
    // Tests run with text recognition held to one thread in their own environment; the helper must not
    // depend on that.
    struct Unset {
        std::optional<std::string> was;
        Unset() {
            if (const char* value = ::getenv("OMP_THREAD_LIMIT")) {
                was = value;
            }
            ::unsetenv("OMP_THREAD_LIMIT");
        }
        ~Unset() {
            if (was) {
                ::setenv("OMP_THREAD_LIMIT", was->c_str(), 1);
            }
        }
    } unset;
    testing::PdfWriter pdf;
    pdf.addTextPage({"Invoice 4711", "", "Consulting, travel and fees"});
    pdf.write(folder.file("page.pdf"));
    auto document = PdfDocument::open(folder.file("page.pdf"));
    ASSERT_TRUE(document);
    auto rendered = document->renderPage(0, 1240, 1754);
    ASSERT_TRUE(rendered);
    auto page = folder.file("page.png");
    testing::writePicture(page, *rendered);
    auto plain = folder.file("plain.png");
    testing::writePicture(plain, testing::gradient(320, 240));

    LiveExtractor extractor(generousTimeout, helper, 600s);
    // A picture without text loads every library the helper reads pictures with.
    ASSERT_TRUE(extractor.extract(plain, FileKind::image));
    auto helpers = childProcesses();
    ASSERT_EQ(helpers.size(), 1u);
    const pid_t reader = *helpers.begin();
    const int threadsBefore = threadsOf(reader);
    ASSERT_GT(threadsBefore, 0);

    auto content = extractor.extract(page, FileKind::image);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->text);
    EXPECT_NE(content->text->find("Consulting, travel and fees"), std::string::npos) << *content->text;
    ASSERT_EQ(childProcesses(), helpers);
    // Threads started for recognition stay for the next picture, so any would still be there.
    EXPECT_EQ(threadsOf(reader), threadsBefore);
}

TEST_F(LiveExtractorTest, AKeptHelperEndsWithTheApplication) {
    auto running = [](const std::string& pid) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string number, name, state;
        return (stat >> number >> name >> state) && state != "Z";
    };
    auto hang = textFile("hang.txt", "x");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    platform::FileDescriptor reading(ends[0]), writing(ends[1]);
    auto application = platform::ChildProcess::fork([&] {
        // Stands in for the application: a thread that has since ended starts the helper, another thread
        // keeps it busy, and the process ends without cleaning up.
        reading.reset();
        auto* extractor = new LiveExtractor(generousTimeout, scriptedHelper);
        std::string answer;
        std::thread([&] {
            auto content = extractor->extract(folder.file("pid"), FileKind::text);
            answer = content ? content->text.value_or("") : "";
        }).join();
        std::thread([extractor, hang] {
            // Only keeps the helper busy: the process ends long before this could answer.
            std::ignore = extractor->extract(hang, FileKind::text);
        }).detach();
        std::this_thread::sleep_for(500ms);
        answer += running(answer) ? " busy" : " gone";
        (void)!::write(writing.get(), answer.data(), answer.size());
        return 0;
    });
    ASSERT_TRUE(application);
    writing.reset();
    std::string answer;
    char buffer[64];
    ssize_t got = 0;
    while ((got = ::read(reading.get(), buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<size_t>(got));
    }
    application->wait();
    ASSERT_TRUE(answer.ends_with(" busy")) << answer;
    std::string helperPid = answer.substr(0, answer.find(' '));

    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (running(helperPid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(running(helperPid)) << "the helper outlived the application";
    ::kill(static_cast<pid_t>(std::stoi(helperPid)), SIGKILL);
}

TEST_F(LiveExtractorTest, TheHelperTakesOnItsLimitsBeforeReading) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs more address space than any limit leaves";
#else
    auto pdf = bornDigitalPdf();
    auto command = [&](const std::string& options) {
        return shellQuoted(helper.string()) + " " + options + " pdf " + shellQuoted(pdf.string());
    };
    EXPECT_TRUE(testing::run(command("--cpu-seconds 60 --memory-bytes 2147483648")));
    EXPECT_FALSE(testing::run(command("--memory-bytes 1000000"))); // not even poppler fits in 1 MB
    EXPECT_FALSE(testing::run(command("--cpu-seconds zero")));
    EXPECT_FALSE(testing::run(command("--serve")));
#endif
}

TEST(LiveExtractor, LooksForItsHelperBesideTheProgram) {
    EXPECT_EQ(LiveExtractor().timeout(), 20s);
    EXPECT_EQ(LiveExtractor::defaultHelperPath().filename(), "orrinel-extract");
    EXPECT_TRUE(LiveExtractor::defaultHelperPath().is_absolute());
}

} // namespace
} // namespace orrinel
