// orrinel-extract-scripted: the extraction helper's own loop over a reader that misbehaves on cue, so that
// the tests can make a helper that has already read files crash, hang or burn processor time. The file's name
// decides: "crash…" dies of a segmentation fault, "hang…" never answers, "burn…" first burns as many
// milliseconds of processor time as the file's text says, "pid…" answers with the helper's process id as its
// text; any other file is read as plain text. Whatever the extractor asks, each file is given one second of
// processor time, so that the tests can reach the limit without waiting long.

#include "adapters/extraction/DocumentPaths.h"
#include "adapters/extraction/ExtractionHelper.h"
#include "core/foundation/Numbers.h"

#include <csignal>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace orrinel;
using namespace orrinel::extraction;

double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ExtractionResult scripted(const OpenedFile& file, FileKind kind) {
    const std::string name = file.url().filename().string();
    if (name.starts_with("crash")) {
        std::signal(SIGSEGV, SIG_DFL); // past any sanitizer's handler
        std::raise(SIGSEGV);
    }
    if (name.starts_with("hang")) {
        while (true) {
            ::pause();
        }
    }
    if (name.starts_with("pid")) {
        ExtractedContent content;
        content.sourceFilename = name;
        content.text = std::to_string(::getpid());
        return content;
    }
    if (name.starts_with("burn")) {
        std::ifstream in(readablePath(file));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double seconds = static_cast<double>(numbers::parseInt(text).value_or(0)) / 1000.0;
        double until = processorSeconds() + seconds;
        volatile unsigned long spin = 0;
        while (processorSeconds() < until) {
            spin = spin + 1;
        }
    }
    if (kind == FileKind::pdf) {
        return extractPDF(file, [](const Bitmap&) -> Expected<std::string, ExtractionError> {
            return unexpected(ExtractionError::unreadable("No text recognition here."));
        });
    }
    return extractText(file);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int at = 0; at < argc; ++at) {
        bool budget = at > 0 && std::string_view(argv[at - 1]) == "--cpu-seconds";
        args.emplace_back(budget ? std::string_view("1") : std::string_view(argv[at]));
    }
    std::vector<char*> pointers;
    for (auto& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    return runExtractionHelper(argc, pointers.data(), scripted);
}
