#include "adapters/extraction/PreviewHelper.h"

#include "adapters/extraction/HelperProtocol.h"
#include "core/foundation/Numbers.h"
#include "platform/files/FileDescriptor.h"

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orrinel::extraction {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // the sanitizer reserves terabytes of address space up front
#else
constexpr bool sanitized = false;
#endif

// The largest picture anybody asks for; a larger bound is a mistake of the caller's.
constexpr int64_t largestSide = 8192;

int usage() {
    std::fputs("usage: orrinel-preview [--cpu-seconds N] [--memory-bytes N] (picture|page) <width> <height> "
               "<file>\n",
               stderr);
    return 2;
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit value{soft, hard};
    ::setrlimit(resource, &value);
}

} // namespace

int runPreviewHelper(int argc, char** argv, const PreviewDecoder& decode) {
    limit(RLIMIT_CORE, 0, 0);
    // The application waits for this helper on one thread and kills it at its deadline; should that thread or
    // the whole application go first, the helper goes too.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        return 1;
    }
    int at = 1;
    while (at < argc && std::string_view(argv[at]).starts_with("--")) {
        if (at + 1 >= argc) {
            return usage();
        }
        const std::string_view option = argv[at];
        const auto value = numbers::parseInt(argv[at + 1]);
        if (!value || *value <= 0) {
            return usage();
        }
        const auto amount = static_cast<rlim_t>(*value);
        if (option == "--cpu-seconds") {
            limit(RLIMIT_CPU, amount, amount + 5); // SIGXCPU first, SIGKILL five seconds later
        } else if (option == "--memory-bytes") {
            if (!sanitized) {
                limit(RLIMIT_AS, amount, amount);
            }
        } else {
            return usage();
        }
        at += 2;
    }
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
