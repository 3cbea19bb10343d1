#pragma once

#include "platform/bitmap/Bitmap.h"
#include "platform/vision/Sightings.h"

#include <filesystem>
#include <memory>

namespace orrinel {

// OpenCV's detectors: the Haar cascades for frontal faces and frontal cat faces from opencv-data, and the HOG
// people detector. All three look at one grey copy of the picture, scaled down so its longer side is at most
// `analysisSize` pixels: enough for a face a twenty-fifth of the picture high, and what keeps a 12-megapixel
// photo within a fraction of a second on one core.
class ObjectDetectors {
public:
    static constexpr int analysisSize = 800;

    static std::filesystem::path defaultCascadeFolder();

    explicit ObjectDetectors(const std::filesystem::path& cascadeFolder = defaultCascadeFolder());
    ~ObjectDetectors();
    ObjectDetectors(const ObjectDetectors&) = delete;
    ObjectDetectors& operator=(const ObjectDetectors&) = delete;

    // A detector whose cascade could not be loaded reports nothing (absent), not zero.
    Sightings see(const Bitmap& image) const;

private:
    struct Models;
    std::unique_ptr<Models> m_models;
};

} // namespace orrinel
