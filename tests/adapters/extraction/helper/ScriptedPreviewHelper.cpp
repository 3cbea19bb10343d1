// orrinel-preview-scripted: the preview helper's own start (arguments, limits, reply) over a decoder that
// tells what it was given. A file whose name starts with "limits" fails with the limits the decoder runs
// under and what it was asked for as its reason; any other file gives a 2 × 1 white image.

#include "adapters/extraction/PreviewHelper.h"

#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace orrinel;
using namespace orrinel::extraction;

std::string softLimit(int resource) {
    rlimit value{};
    ::getrlimit(resource, &value);
    return value.rlim_cur == RLIM_INFINITY ? "none" : std::to_string(value.rlim_cur);
}

PreviewResult scripted(const std::filesystem::path& file, PreviewKind kind, int width, int height) {
    const std::string name = file.filename().string();
    if (name.starts_with("limits")) {
        return unexpected("memory " + softLimit(RLIMIT_AS) + " processor " + softLimit(RLIMIT_CPU) +
                          " core " + softLimit(RLIMIT_CORE) + " " + std::string(rawValue(kind)) + " " +
                          std::to_string(width) + "x" + std::to_string(height));
    }
    return PreviewImage{2, 1, std::vector<uint8_t>(8, 0xFF)};
}

} // namespace

int main(int argc, char** argv) {
    return runPreviewHelper(argc, argv, scripted);
}
