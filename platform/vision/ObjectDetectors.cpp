#include "platform/vision/ObjectDetectors.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <mutex>

#ifndef ORRINEL_HAARCASCADES_DIR
#define ORRINEL_HAARCASCADES_DIR "/usr/share/opencv4/haarcascades"
#endif

namespace orrinel {
namespace {

// Tuned on the labelled photos of tests/data/photos so that no picture without people or cats gets either
// label, while faces turned to the camera are still found; bench/extract prints precision and recall.
//
// Faces: the "alt" frontal-face cascade. Its false finds in paintings, fruit, coins and printed grids gather
// at most 4 neighbours on the set and real faces 11 and more; with the default cascade the two overlap.
constexpr const char* faceCascade = "haarcascade_frontalface_alt.xml";
constexpr double faceScaleStep = 1.1;
constexpr int faceNeighbours = 7;
// A face smaller than this share of the picture's shorter side is no subject to name the picture after.
constexpr int faceShareOfShorterSide = 25;
// Cat faces: the "extended" frontal cat-face cascade. The only cat face on the set that it finds (a kitten
// looking into the camera) gathers 16 neighbours; its false finds, over the set and over some five hundred
// other pictures without cats (faces of people, dogs, circle patterns among them), gather at most 8. The
// default cascade separates them less well (10 against up to 16). A face cut by the frame's edges, filling
// the picture, gathers at most 3 to 5 even on a padded or enlarged copy, below what false finds reach, so it
// goes unnamed.
constexpr const char* catCascade = "haarcascade_frontalcatface_extended.xml";
constexpr double catScaleStep = 1.1;
constexpr int catNeighbours = 10;
constexpr int catShareOfShorterSide = 16;
// A person counts when the HOG detector's score clears this. On the set its scores do not separate: a
// rocket (1.60), invoice scans (up to 1.51) and a road sign (1.00) score above people walking by (1.36) and
// playing ball (0.88). So it names only what stands out more than anything on the set, and people are found
// by their faces.
constexpr double minimumPersonWeight = 2.0;
// Finer steps find more people walking by, but none of them clears the score above; coarser steps halve the
// work.
constexpr double personScaleStep = 1.1;

bool load(cv::CascadeClassifier& cascade, const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false; // OpenCV would complain on standard error before failing
    }
    try {
        return cascade.load(file.string()) && !cascade.empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

cv::Mat greyForAnalysis(const Bitmap& image) {
    cv::Mat source(image.height, image.width, image.format == Bitmap::Format::gray ? CV_8UC1 : CV_8UC3,
                   const_cast<uint8_t*>(image.pixels.data()), static_cast<size_t>(image.bytesPerRow()));
    cv::Mat grey;
    if (image.format == Bitmap::Format::gray) {
        grey = source;
    } else {
        cv::cvtColor(source, grey, cv::COLOR_RGB2GRAY);
    }
    int longer = std::max(grey.cols, grey.rows);
    if (longer > ObjectDetectors::analysisSize) {
        double scale = static_cast<double>(ObjectDetectors::analysisSize) / longer;
        cv::Mat smaller;
        cv::resize(grey, smaller, cv::Size(), scale, scale, cv::INTER_AREA);
        grey = smaller;
    }
    return grey;
}

} // namespace

struct ObjectDetectors::Models {
    cv::CascadeClassifier faces;
    cv::CascadeClassifier catFaces;
    bool hasFaces = false;
    bool hasCatFaces = false;
};

std::filesystem::path ObjectDetectors::defaultCascadeFolder() {
    return ORRINEL_HAARCASCADES_DIR;
}

ObjectDetectors::ObjectDetectors(const std::filesystem::path& cascadeFolder)
    : m_models(std::make_unique<Models>()) {
    // OpenCV works on the calling thread: a helper is one of several, and the rest of the processor belongs
    // to them and to the application.
    static std::once_flag oneThread;
    std::call_once(oneThread, [] { cv::setNumThreads(1); });
    m_models->hasFaces = load(m_models->faces, cascadeFolder / faceCascade);
    m_models->hasCatFaces = load(m_models->catFaces, cascadeFolder / catCascade);
}

ObjectDetectors::~ObjectDetectors() = default;

Sightings ObjectDetectors::see(const Bitmap& image) const {
    Sightings sightings;
    if (image.isEmpty() || image.pixels.size() < static_cast<size_t>(image.bytesPerRow()) * image.height) {
        return sightings;
    }
    try {
        // Equalising the histogram first finds faces in aerial views and crowds of windows: the cascades see
        // the grey copy as it is.
        cv::Mat grey = greyForAnalysis(image);
        const int shorter = std::min(grey.cols, grey.rows);
        if (m_models->hasFaces) {
            std::vector<cv::Rect> found;
            const int smallest = std::max(24, shorter / faceShareOfShorterSide);
            m_models->faces.detectMultiScale(grey, found, faceScaleStep, faceNeighbours, 0,
                                             cv::Size(smallest, smallest));
            sightings.faces = static_cast<int>(found.size());
        }
        if (m_models->hasCatFaces) {
            std::vector<cv::Rect> found;
            const int smallest = std::max(24, shorter / catShareOfShorterSide);
            m_models->catFaces.detectMultiScale(grey, found, catScaleStep, catNeighbours, 0,
                                                cv::Size(smallest, smallest));
            sightings.catFaces = static_cast<int>(found.size());
        }
        cv::HOGDescriptor hog;
        hog.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        std::vector<cv::Rect> people;
        std::vector<double> weights;
        if (grey.cols >= hog.winSize.width && grey.rows >= hog.winSize.height) {
            hog.detectMultiScale(grey, people, weights, 0, cv::Size(8, 8), cv::Size(), personScaleStep, 2);
        }
        sightings.humans = static_cast<int>(
            std::count_if(weights.begin(), weights.end(), [](double w) { return w >= minimumPersonWeight; }));
    } catch (const cv::Exception&) {
        // A picture OpenCV cannot work on leaves whatever was counted before it gave up.
    }
    return sightings;
}

} // namespace orrinel
