#pragma once

#include "adapters/extraction/PreviewProtocol.h"

#include <filesystem>
#include <functional>

// The body of the `orrinel-preview` helper, apart from the decoding itself, which the program hands in.
//
// Usage: orrinel-preview [--cpu-seconds N] [--memory-bytes N] (picture|page) <width> <height> <file>
//
// It decodes one picture, or renders the first page of one PDF, no larger than width × height, and writes the
// framed reply (PreviewProtocol.h) on standard output. It takes on its limits before it opens the file,
// leaves no core dump and dies with the thread that started it; the application keeps the deadline and kills
// it when it passes. So a damaged file that crashes or hangs a decoder costs a preview, never the
// application.
namespace orrinel::extraction {

using PreviewDecoder =
    std::function<PreviewResult(const std::filesystem::path& file, PreviewKind kind, int width, int height)>;

int runPreviewHelper(int argc, char** argv, const PreviewDecoder& decode);

} // namespace orrinel::extraction
