// orrinel-extract: reads files for the application's content extractor, one at a time, in a process of their
// own (see ExtractionHelper.h for its usage, limits and the form of its replies).

#include "adapters/extraction/DocumentPaths.h"
#include "adapters/extraction/ExtractionHelper.h"
#include "adapters/extraction/MediaReaders.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

using namespace orrinel;
using namespace orrinel::extraction;

// Loaded on first use only: a born-digital PDF or a text file never needs it.
const MediaReaders* mediaReaders() {
    static const MediaReaders* readers = []() -> const MediaReaders* {
        std::error_code error;
        auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            return nullptr;
        }
        void* module = ::dlopen((self.parent_path() / mediaModuleFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            return nullptr;
        }
        auto entry = reinterpret_cast<const MediaReaders* (*)()>(::dlsym(module, mediaReadersSymbol));
        return entry ? entry() : nullptr;
    }();
    return readers;
}

ExtractionResult missingModule() {
    return unexpected(ExtractionError::unreadable("The media reader is not installed."));
}

ExtractionResult extract(const OpenedFile& file, FileKind kind) {
    switch (kind) {
    case FileKind::pdf:
        return extractPDF(file, [](const Bitmap& page) -> Expected<std::string, ExtractionError> {
            if (auto readers = mediaReaders()) {
                return readers->recogniseText(page);
            }
            return unexpected(ExtractionError::unreadable("The text recogniser is not installed."));
        });
    case FileKind::text:
        return extractText(file);
    case FileKind::image:
    case FileKind::screenshot:
        if (auto readers = mediaReaders()) {
            return readers->extractImage(file);
        }
        return missingModule();
    case FileKind::video:
        if (auto readers = mediaReaders()) {
            return readers->extractVideo(file);
        }
        return missingModule();
    case FileKind::other:
        break;
    }
    return unexpected(ExtractionError::unsupported(FileKind::other));
}

} // namespace

int main(int argc, char** argv) {
    return runExtractionHelper(argc, argv, extract);
}
