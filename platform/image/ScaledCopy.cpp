#include "platform/image/ScaledCopy.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace orrinel::imagefile {

Bitmap scaledGreyCopy(const Bitmap& image, int longerSide) {
    if (image.isEmpty() || longerSide <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.bytesPerRow()) * image.height) {
        return {};
    }
    cv::Mat source(image.height, image.width, image.format == Bitmap::Format::gray ? CV_8UC1 : CV_8UC3,
                   const_cast<uint8_t*>(image.pixels.data()), static_cast<size_t>(image.bytesPerRow()));
    const int longer = std::max(image.width, image.height);
    cv::Mat scaled = source;
    if (longer > longerSide) {
        // Shrinking before the grey conversion converts far fewer pixels; area averaging keeps thin strokes.
        const double factor = static_cast<double>(longerSide) / longer;
        cv::Size size(std::max(1, static_cast<int>(image.width * factor + 0.5)),
                      std::max(1, static_cast<int>(image.height * factor + 0.5)));
        cv::resize(source, scaled, size, 0, 0, cv::INTER_AREA);
    }
    cv::Mat grey;
    if (image.format == Bitmap::Format::gray) {
        grey = scaled;
    } else {
        cv::cvtColor(scaled, grey, cv::COLOR_RGB2GRAY);
    }
    Bitmap copy{grey.cols, grey.rows, Bitmap::Format::gray, {}};
    copy.pixels.resize(static_cast<size_t>(copy.bytesPerRow()) * copy.height);
    for (int y = 0; y < grey.rows; ++y) {
        std::memcpy(copy.pixels.data() + static_cast<size_t>(y) * copy.bytesPerRow(), grey.ptr(y),
                    static_cast<size_t>(copy.bytesPerRow()));
    }
    return copy;
}

} // namespace orrinel::imagefile
