#include "adapters/extraction/media/InProcessExtractor.h"

#include "adapters/extraction/DocumentPaths.h"
#include "adapters/extraction/media/MediaPaths.h"

namespace orrinel {

Expected<ExtractedContent, ExtractionError> InProcessExtractor::extract(const OpenedFile& file, FileKind kind,
                                                                        std::stop_token) {
    switch (kind) {
    case FileKind::pdf:
        return extraction::extractPDF(file, extraction::recogniseText);
    case FileKind::text:
        return extraction::extractText(file);
    case FileKind::image:
    case FileKind::screenshot:
        return extraction::extractImage(file);
    case FileKind::video:
        return extraction::extractVideo(file);
    case FileKind::other:
        break;
    }
    return unexpected(ExtractionError::unsupported(FileKind::other));
}

} // namespace orrinel
