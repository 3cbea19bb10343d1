#include "adapters/extraction/PreviewHelper.h"

#include "adapters/extraction/HelperLimits.h"
#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Numbers.h"
#include "platform/files/FileDescriptor.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace orrinel::extraction {
namespace {

// The largest picture anybody asks for; a larger bound is a mistake of the caller's.
constexpr int64_t largestSide = 8192;

int usage() {
    std::fputs("usage: orrinel-preview [--cpu-seconds N] [--memory-bytes N] (picture|page) <width> <height> "
               "<file>\n",
               stderr);
    return 2;
}

} // namespace

int runPreviewHelper(int argc, char** argv, const PreviewDecoder& decode) {
    forbidCoreDumps();
    // The application waits for this helper on one thread and kills it at its deadline.
    if (!endWithParentThread()) {
        return 1;
    }
    const auto options = readHelperOptions(argc, argv);
    if (!options) {
        return usage();
    }
    if (options->cpuSeconds) {
        limitProcessorTime(*options->cpuSeconds);
    }
    const int at = options->next;
    if (argc - at != 4) {
        return usage();
    }
    const auto kind = previewKindFromRawValue(argv[at]);
    const auto width = numbers::parseInt(argv[at + 1]);
    const auto height = numbers::parseInt(argv[at + 2]);
    if (!kind || !width || !height || *width <= 0 || *height <= 0 || *width > largestSide ||
        *height > largestSide) {
        return usage();
    }
    // The reply keeps a stream of its own: a library that prints on standard output must not break into it.
    FILE* reply = ::fdopen(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3), "w");
    const platform::FileDescriptor nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!reply || !nothing || ::dup2(nothing.get(), STDOUT_FILENO) < 0) {
        return 1;
    }
    const PreviewResult result =
        decode(argv[at + 3], *kind, static_cast<int>(*width), static_cast<int>(*height));
    const std::string framed = frame(encodePreviewReply(result));
    const bool written = std::fwrite(framed.data(), 1, framed.size(), reply) == framed.size();
    return std::fclose(reply) == 0 && written ? 0 : 1;
}

} // namespace orrinel::extraction
