// Reading a born-digital three-page PDF through the extraction helper, beside poppler's own pdftotext reading
// the same three pages in the same run, started afresh for each file. The application keeps its helpers from
// file to file, so its steady state is a file read by a helper that is already running; the first file, which
// pays for starting the helper and loading its libraries, is timed on its own. The last line compares the two
// per file.

#include "adapters/extraction/LiveExtractor.h"
#include "platform/process/ChildProcess.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace orrinel;

struct Fixture {
    testing::TemporaryFolder folder;
    std::filesystem::path pdf = folder.file("report.pdf");

    Fixture() {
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
    }

private:
    std::map<std::string, double> m_milliseconds;
};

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
    benchmark::Shutdown();
    return 0;
}
