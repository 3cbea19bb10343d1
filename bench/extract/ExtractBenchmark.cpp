// Reading a born-digital three-page PDF through the extraction helper, beside poppler's own pdftotext reading
// the same three pages in the same run, started afresh for each file. The application keeps its helpers from
// file to file, so its steady state is a file read by a helper that is already running; the first file, which
// pays for starting the helper and loading its libraries, is timed on its own, and again with the helper
// started ahead. Then 12-megapixel photos made here, one smooth and one finely textured everywhere, through a
// running helper (which reads on one core).
//
// After the table: the time per file compared with pdftotext, the photos against their budget of one second,
// the memory the helpers hold after a batch of pictures and once they have come to rest, and the detectors'
// precision and recall per label over the labelled photos of tests/data/photos.

#include "adapters/extraction/LiveExtractor.h"
#include "platform/process/ChildProcess.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/ImageFixtures.h"
#include "tests/support/extraction/LabelledPhotos.h"
#include "tests/support/extraction/PdfWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace orrinel;

using namespace std::chrono_literals;

// A 4000 × 3000 photo: a soft gradient, or the same under fine grain everywhere (like foliage or gravel).
Bitmap twelveMegapixels(bool textured) {
    Bitmap photo = testing::gradient(4000, 3000);
    if (textured) {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> grain(-90, 90);
        for (auto& sample : photo.pixels) {
            sample = static_cast<uint8_t>(std::clamp(sample + grain(random), 0, 255));
        }
    }
    return photo;
}

struct Fixture {
    testing::TemporaryFolder folder;
    std::filesystem::path pdf = folder.file("report.pdf");
    std::filesystem::path smoothPhoto = folder.file("smooth.jpg");
    std::filesystem::path texturedPhoto = folder.file("textured.jpg");

    Fixture() {
        testing::writePicture(smoothPhoto, twelveMegapixels(false));
        testing::writePicture(texturedPhoto, twelveMegapixels(true));
        testing::PdfWriter writer;
        writer.info = {{"Title", "Quarterly report"},
                       {"Author", "Finance"},
                       {"Keywords", "report; q3"},
                       {"CreationDate", "D:20260930120000Z"}};
        for (int page = 1; page <= 3; ++page) {
            std::vector<std::string> lines;
            for (int line = 1; line <= 25; ++line) {
                lines.push_back("Page " + std::to_string(page) + ", line " + std::to_string(line) +
                                ": revenue, costs and the outlook for the quarter");
            }
            writer.addTextPage(lines);
        }
        writer.write(pdf);
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

bool readWhole(LiveExtractor& extractor, benchmark::State& state) {
    auto content = extractor.extract(fixture().pdf, FileKind::pdf);
    if (!content || !content->text) {
        state.SkipWithError("extraction failed");
        return false;
    }
    benchmark::DoNotOptimize(content->text->size());
    return true;
}

void LiveExtractorKeptHelper(benchmark::State& state) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    if (!readWhole(extractor, state)) {
        return;
    }
    for (auto _ : state) {
        if (!readWhole(extractor, state)) {
            break;
        }
    }
}
BENCHMARK(LiveExtractorKeptHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

void LiveExtractorFirstFile(benchmark::State& state) {
    for (auto _ : state) {
        auto extractor =
            std::make_unique<LiveExtractor>(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
        if (!readWhole(*extractor, state)) {
            break;
        }
        state.PauseTiming();
        extractor.reset(); // stopping the helper is no part of reading the file
        state.ResumeTiming();
    }
}
BENCHMARK(LiveExtractorFirstFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first file once the helper has been started ahead, as when the first folder is registered.
void LiveExtractorFirstFilePrepared(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto extractor =
            std::make_unique<LiveExtractor>(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
        extractor->prepare();
        while (extractor->waitingHelpers() == 0) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(300ms); // long enough for the helper to be up and waiting
        state.ResumeTiming();
        if (!readWhole(*extractor, state)) {
            break;
        }
        state.PauseTiming();
        extractor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LiveExtractorFirstFilePrepared)->Unit(benchmark::kMillisecond)->UseRealTime();

// The processor time our running children have used so far, in seconds.
double childrenProcessorSeconds() {
    double seconds = 0;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream listed(task.path() / "children");
        pid_t child = 0;
        while (listed >> child) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            std::getline(stat, line);
            // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the
            // 15th.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string field;
            double used = 0;
            for (int at = 3; at <= 15 && fields >> field; ++at) {
                if (at >= 14) {
                    used += std::stod(field);
                }
            }
            seconds += used / ticks;
        }
    }
    return seconds;
}

void readPhoto(benchmark::State& state, const std::filesystem::path& photo) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    if (!extractor.extract(photo, FileKind::image)) { // loads the media readers
        state.SkipWithError("extraction failed");
        return;
    }
    // On a busy machine the time taken says little; the helper's own processor time is what one core needs.
    const double processorBefore = childrenProcessorSeconds();
    for (auto _ : state) {
        auto content = extractor.extract(photo, FileKind::image);
        if (!content || content->pixelWidth != 4000) {
            state.SkipWithError("extraction failed");
            break;
        }
        benchmark::DoNotOptimize(content->sceneLabels.size());
    }
    state.counters["helper_cpu_ms"] = benchmark::Counter((childrenProcessorSeconds() - processorBefore) *
                                                         1000 / static_cast<double>(state.iterations()));
}

void Photo12MegapixelsSmooth(benchmark::State& state) {
    readPhoto(state, fixture().smoothPhoto);
}
BENCHMARK(Photo12MegapixelsSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void Photo12MegapixelsTextured(benchmark::State& state) {
    readPhoto(state, fixture().texturedPhoto);
}
BENCHMARK(Photo12MegapixelsTextured)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PdftotextFirstThreePages(benchmark::State& state) {
    std::string file = fixture().pdf.string();
    std::vector<std::string> args = {"pdftotext", "-l", "3", "-enc", "UTF-8", file, "-"};
    platform::ChildProcess::Options options;
    options.output = platform::ChildProcess::Stream::piped;
    options.searchPath = true;
    for (auto _ : state) {
        auto pdftotext = platform::ChildProcess::spawn(args, options);
        if (!pdftotext) {
            state.SkipWithError("pdftotext could not be started (is poppler-utils installed?)");
            break;
        }
        std::string text;
        char buffer[16384];
        ssize_t got = 0;
        while ((got = ::read(pdftotext->output().get(), buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        if (!platform::exitedCleanly(pdftotext->wait()) || text.empty()) {
            state.SkipWithError("pdftotext failed");
            break;
        }
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(PdftotextFirstThreePages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The usual table, then one line comparing the time per file.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    ComparingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                m_milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
                if (auto cpu = run.counters.find("helper_cpu_ms"); cpu != run.counters.end()) {
                    m_helperProcessor[run.run_name.function_name] = cpu->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void compare() const {
        auto kept = m_milliseconds.find("LiveExtractorKeptHelper");
        auto first = m_milliseconds.find("LiveExtractorFirstFile");
        auto pdftotext = m_milliseconds.find("PdftotextFirstThreePages");
        if (kept == m_milliseconds.end() || pdftotext == m_milliseconds.end()) {
            return;
        }
        std::printf("Per file: ours %.2f ms with a running helper", kept->second);
        if (first != m_milliseconds.end()) {
            std::printf(" (%.2f ms for the first file)", first->second);
        }
        std::printf(", pdftotext %.2f ms: ours is %s (%.1f times the speed).\n", pdftotext->second,
                    kept->second < pdftotext->second ? "faster" : "slower", pdftotext->second / kept->second);
        if (auto prepared = m_milliseconds.find("LiveExtractorFirstFilePrepared");
            prepared != m_milliseconds.end()) {
            std::printf("First file with the helper started ahead: %.2f ms.\n", prepared->second);
        }
        for (const char* photo : {"Photo12MegapixelsSmooth", "Photo12MegapixelsTextured"}) {
            auto took = m_milliseconds.find(photo);
            auto processor = m_helperProcessor.find(photo);
            if (took == m_milliseconds.end() || processor == m_helperProcessor.end()) {
                continue;
            }
            std::printf(
                "%s: %.0f ms of one core in the helper per photo (%s the 1 s budget), %.0f ms "
                "taken on this machine (limit %lld s).\n",
                photo, processor->second, processor->second <= 1000 ? "within" : "OVER", took->second,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::seconds>(LiveExtractor::defaultTimeout).count()));
        }
    }

private:
    std::map<std::string, double> m_milliseconds;
    std::map<std::string, double> m_helperProcessor; // milliseconds of the helper's processor time per file
};

// The helpers' resident memory after a batch of pictures read four at a time, and once they have rested.
void reportMemoryAtRest() {
    constexpr auto restAfter = 2s;
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER, restAfter);
    extractor.prepare();
    std::vector<std::future<void>> readers;
    for (int thread = 0; thread < 4; ++thread) {
        readers.push_back(std::async(std::launch::async, [&] {
            for (int photo = 0; photo < 2; ++photo) {
                (void)extractor.extract(photo == 0 ? fixture().smoothPhoto : fixture().texturedPhoto,
                                        FileKind::image);
            }
        }));
    }
    for (auto& reader : readers) {
        reader.get();
    }
    auto megabytes = [](std::size_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
    std::printf("Helpers after a batch of 8 pictures: %zu waiting, %.1f MB resident together.\n",
                extractor.waitingHelpers(), megabytes(extractor.waitingMemoryBytes()));
    std::this_thread::sleep_for(restAfter + 1s);
    const std::size_t resting = extractor.waitingMemoryBytes();
    std::printf(
        "At rest (%lld s later): %zu waiting, %.1f MB resident together (at most %.0f MB: a helper "
        "that has waited %lld s is ended, but for one holding at most that, started afresh if need be).\n",
        static_cast<long long>((restAfter + 1s).count()), extractor.waitingHelpers(), megabytes(resting),
        megabytes(LiveExtractor::restingMemoryBytes),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(restAfter).count()));
}

// Precision and recall of each label the detectors give, over the labelled photos and the pictures made
// beside them.
void reportLabels() {
    testing::TemporaryFolder made;
    auto photos = testing::labelledPhotos(ORRINEL_PHOTOS_DIR, made.path());
    // Each picture goes through a running helper, as in the application: decoded, scaled, looked at,
    // labelled.
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    struct Tally {
        int truePositives = 0, falsePositives = 0, falseNegatives = 0;
    };
    std::map<std::string, Tally> tallies{{"people", {}}, {"cat", {}}};
    std::map<std::string, Tally> facing{{"people", {}}, {"cat", {}}};
    int unread = 0;
    for (const auto& photo : photos) {
        auto content = extractor.extract(photo.file, FileKind::image);
        if (!content) {
            std::printf("  not read: %s\n", photo.name.c_str());
            unread += 1;
            continue;
        }
        auto named = [&](const std::string& label) {
            return std::find(content->sceneLabels.begin(), content->sceneLabels.end(), label) !=
                   content->sceneLabels.end();
        };
        for (auto& [label, tally] : tallies) {
            const bool people = label == "people";
            const bool shown = people ? photo.people : photo.cat;
            const bool found = named(label);
            tally.truePositives += shown && found;
            tally.falsePositives += !shown && found;
            tally.falseNegatives += shown && !found;
            if (found && !shown) {
                std::printf("  false \"%s\": %s\n", label.c_str(), photo.name.c_str());
            }
            if (people ? photo.facing : photo.catFacing) {
                (found ? facing[label].truePositives : facing[label].falseNegatives) += 1;
            }
        }
    }
    auto ratio = [](int part, int whole) {
        return whole == 0 ? std::string("n/a") : std::to_string(part * 100 / whole) + " %";
    };
    std::printf("Labels over %zu labelled pictures, read by a running helper (%d not read):\n", photos.size(),
                unread);
    for (const auto& [label, t] : tallies) {
        std::printf("  %-7s precision %s (%d of %d named), recall %s (%d of %d found)\n", label.c_str(),
                    ratio(t.truePositives, t.truePositives + t.falsePositives).c_str(), t.truePositives,
                    t.truePositives + t.falsePositives,
                    ratio(t.truePositives, t.truePositives + t.falseNegatives).c_str(), t.truePositives,
                    t.truePositives + t.falseNegatives);
    }
    for (const auto& [label, t] : facing) {
        std::printf("  %s facing the camera: recall %s (%d of %d found)\n",
                    label == "people" ? "people" : "cats",
                    ratio(t.truePositives, t.truePositives + t.falseNegatives).c_str(), t.truePositives,
                    t.truePositives + t.falseNegatives);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.compare();
    reportMemoryAtRest();
    reportLabels();
    benchmark::Shutdown();
    return 0;
}
