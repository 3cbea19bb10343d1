#include "adapters/extraction/media/MediaPaths.h"

#include "adapters/extraction/DocumentPaths.h"
#include "core/foundation/Numbers.h"
#include "core/foundation/Text.h"
#include "core/naming/SceneLabels.h"
#include "platform/image/ImageFile.h"
#include "platform/image/ScaledCopy.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/timezone/HostTimeZone.h"
#include "platform/video/MovieFile.h"
#include "platform/vision/DetectorClassifier.h"
#include "platform/vision/ObjectDetectors.h"

#include <algorithm>
#include <mutex>

namespace orrinel::extraction {
namespace {

using numbers::fixedDigits;

// Never destroyed: its engine holds language data lent by tesseract's own cache, which may be gone by the
// time static objects are destroyed at exit.
const TextRecognizer& recognizer() {
    static const TextRecognizer* shared = new TextRecognizer(
        std::vector<std::string>(recognitionLanguages.begin(), recognitionLanguages.end()));
    return *shared;
}

// The cascades are loaded once; OpenCV's detectors are not to be run from two threads at once.
struct SharedDetectors {
    std::mutex mutex;
    ObjectDetectors detectors;
};

SharedDetectors& detectors() {
    static SharedDetectors shared;
    return shared;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return joined;
}

// The common metadata of a movie, by the container's key, and where each goes.
std::optional<MetadataKey> commonKey(const std::string& key) {
    if (key == "title") {
        return MetadataKey::title;
    }
    if (key == "artist" || key == "author") {
        return MetadataKey::artist; // an author is reported as the artist
    }
    if (key == "album") {
        return MetadataKey::albumOrShow;
    }
    if (key == "subject") {
        return MetadataKey::subject;
    }
    if (key == "creator") {
        return MetadataKey::creator;
    }
    return std::nullopt;
}

} // namespace

Expected<std::string, ExtractionError> recogniseText(const Bitmap& image) {
    auto lines = recognizer().recogniseLines(image);
    if (!lines) {
        return unexpected(ExtractionError::unreadable(lines.error()));
    }
    return joinedLines(*lines);
}

Looked look(const Bitmap& image) {
    Looked looked;
    // One grey copy serves both: text recognition reads it as it is, the detectors shrink it further.
    const Bitmap reduced = imagefile::scaledGreyCopy(image, recognitionSize);
    if (auto lines = recognizer().recogniseLines(reduced); lines && !lines->empty()) {
        looked.text = joinedLines(*lines);
    }
    Sightings seen;
    {
        auto& shared = detectors();
        std::lock_guard lock(shared.mutex);
        seen = shared.detectors.see(reduced);
    }
    std::vector<SceneLabels::Classification> pairs;
    for (const auto& classification : DetectorClassifier().classify(reduced, seen)) {
        pairs.push_back({classification.identifier, classification.confidence});
    }
    looked.labels = SceneLabels::select(pairs);
    if (seen.faces || seen.humans) {
        looked.faces = std::max(seen.faces.value_or(0), seen.humans.value_or(0));
    }
    return looked;
}

std::optional<Date> parseExifDate(std::string_view text) {
    if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    auto year = fixedDigits(text, 0, 4), month = fixedDigits(text, 5, 2), day = fixedDigits(text, 8, 2);
    auto hour = fixedDigits(text, 11, 2), minute = fixedDigits(text, 14, 2);
    auto second = fixedDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    return makeDate(*year, *month, *day, *hour, *minute, *second, platform::hostTimeZoneId());
}

Expected<ExtractedContent, ExtractionError> extractImage(const OpenedFile& file) {
    const std::filesystem::path readable = readablePath(file);
    const std::string name = file.url().filename().string();
    ImageProperties properties = imagefile::readProperties(readable).value_or(ImageProperties{});
    // No step needs more than `recognitionSize` pixels across: a large photo whose size the file states is
    // decoded at the smallest fraction that still gives that many.
    int reduction = 1;
    if (properties.pixelWidth && properties.pixelHeight) {
        const int longer = std::max(*properties.pixelWidth, *properties.pixelHeight);
        while (reduction < 8 && longer / (reduction * 2) >= recognitionSize) {
            reduction *= 2;
        }
    }
    auto image = imagefile::decodeFirstImage(readable, reduction);
    if (!image) {
        return unexpected(ExtractionError::unreadable(name));
    }

    ExtractedContent content;
    content.sourceFilename = name;
    if (properties.cameraModel) {
        content.metadata[MetadataKey::cameraModel] = *properties.cameraModel;
    }
    if (properties.artist) {
        content.metadata[MetadataKey::artist] = *properties.artist;
    }
    if (properties.dateTimeOriginal) {
        content.capturedAt = parseExifDate(*properties.dateTimeOriginal);
    }
    Looked looked = look(*image);
    if (looked.text && !looked.text->empty()) {
        content.text = firstCharacters(*looked.text, textLimit);
    }
    content.pixelWidth = properties.pixelWidth.value_or(image->width);
    content.pixelHeight = properties.pixelHeight.value_or(image->height);
    content.sceneLabels = looked.labels;
    content.faceCount = looked.faces;
    return content;
}

ExtractedContent extractVideo(const OpenedFile& file) {
    ExtractedContent content;
    content.sourceFilename = file.url().filename().string();
    auto movie = moviefile::read(readablePath(file));
    if (!movie) {
        return content;
    }
    for (const auto& [key, value] : movie->tags) {
        auto target = commonKey(key);
        if (!target || text::isBlank(value)) {
            continue;
        }
        content.metadata[*target] = value;
    }
    content.capturedAt = movie->creationTime;
    content.duration = movie->durationSeconds;
    return content;
}

} // namespace orrinel::extraction
