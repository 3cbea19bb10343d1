#pragma once

#include "adapters/extraction/ExtractionReply.h"
#include "core/naming/FileKind.h"
#include "core/naming/OpenedFile.h"

#include <filesystem>
#include <functional>

// The body of the `orrinel-extract` helper, apart from the reading itself, which the program hands in.
//
// Usage: orrinel-extract [--cpu-seconds N] [--memory-bytes N] (--serve | <kind> <file>)
//
// With a kind and a file it reads that one file and writes the reply (ExtractionReply.h) on standard output.
// With --serve it answers framed requests (HelperProtocol.h) arriving on standard input, a socket, one reply
// on standard output each, until its input ends; a file sent as a descriptor is read through it alone. The
// processor-time limit then holds for each file on its own, so that one file cannot use up another's. Either
// way it takes on its limits before it opens a file, leaves no core dump and dies with the application; the
// application keeps the deadline and kills it when it passes.
namespace orrinel::extraction {

// Reads the file through its descriptor when it has one (see `readablePath`).
using Reader = std::function<ExtractionResult(const OpenedFile& file, FileKind kind)>;

int runExtractionHelper(int argc, char** argv, const Reader& read);

} // namespace orrinel::extraction
