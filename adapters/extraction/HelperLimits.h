#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// The limits a content-reading helper puts on itself before it touches a file, read from its leading options.
namespace orrinel::extraction {

struct HelperOptions {
    // --cpu-seconds N: how the processor limit is set is the helper's own (per file or per process).
    std::optional<int64_t> cpuSeconds;
    // The flags among those the helper knows that were given (e.g. "--serve").
    std::set<std::string, std::less<>> flags;
    // The first argument after the options.
    int next = 1;
};

// Reads `--cpu-seconds N`, `--memory-bytes N` and the given flags from the start of the arguments. The memory
// limit is set at once (not under the address sanitizer, which reserves terabytes of address space up front).
// Nothing for an unknown option, a missing value or a value that is not a positive number.
std::optional<HelperOptions> readHelperOptions(int argc, char** argv,
                                               std::initializer_list<std::string_view> knownFlags = {});

// Leaves nothing behind for a crash.
void forbidCoreDumps();

// For a helper that ends with its one file: the processor limit, SIGXCPU at `seconds` and SIGKILL five
// seconds later.
void limitProcessorTime(int64_t seconds);

// For a helper that the application waits for on one thread: should that thread or the whole application go
// first, the helper goes too. False when the parent is already gone.
bool endWithParentThread();

} // namespace orrinel::extraction
