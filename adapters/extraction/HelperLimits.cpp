#include "adapters/extraction/HelperLimits.h"

#include "core/foundation/Numbers.h"

#include <algorithm>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orrinel::extraction {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit value{soft, hard};
    ::setrlimit(resource, &value);
}

} // namespace

std::optional<HelperOptions> readHelperOptions(int argc, char** argv,
                                               std::initializer_list<std::string_view> knownFlags) {
    HelperOptions options;
    int& at = options.next;
    while (at < argc && std::string_view(argv[at]).starts_with("--")) {
        const std::string_view option = argv[at];
        if (std::ranges::find(knownFlags, option) != knownFlags.end()) {
            options.flags.emplace(option);
            at += 1;
            continue;
        }
        if (at + 1 >= argc) {
            return std::nullopt;
        }
        const auto value = numbers::parseInt(argv[at + 1]);
        if (!value || *value <= 0) {
            return std::nullopt;
        }
        if (option == "--cpu-seconds") {
            options.cpuSeconds = *value;
        } else if (option == "--memory-bytes") {
            if (!sanitized) {
                limit(RLIMIT_AS, static_cast<rlim_t>(*value), static_cast<rlim_t>(*value));
            }
        } else {
            return std::nullopt;
        }
        at += 2;
    }
    return options;
}

void forbidCoreDumps() {
    limit(RLIMIT_CORE, 0, 0);
}

void limitProcessorTime(int64_t seconds) {
    const auto soft = static_cast<rlim_t>(seconds);
    limit(RLIMIT_CPU, soft, soft + 5);
}

bool endWithParentThread() {
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == parent;
}

} // namespace orrinel::extraction
