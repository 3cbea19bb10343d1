// orrinel-preview: decodes one picture, or renders the first page of one PDF, for the preview window, in a
// process of its own (see PreviewHelper.h for its usage, limits and the form of its reply).

#include "adapters/extraction/PreviewHelper.h"
#include "platform/pdf/PdfDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#include <cstring>
#include <memory>
#include <new>

namespace {

using namespace orrinel;
using namespace orrinel::extraction;

// Pictures larger than this are not decoded for a preview.
constexpr qint64 pictureLimit = qint64{256} << 20;

PreviewResult fromQImage(const QImage& decoded) {
    const QImage image = decoded.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) {
        return unexpected(std::string("The picture does not fit in the memory allowed."));
    }
    PreviewImage preview;
    preview.width = image.width();
    preview.height = image.height();
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    preview.pixels.resize(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(preview.pixels.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y),
                    rowBytes);
    }
    return preview;
}

PreviewResult readPicture(const std::filesystem::path& file, QSize largest) {
    // The path's own bytes, which need not be UTF-8.
    QFile in(QFile::decodeName(QByteArray::fromStdString(file.native())));
    if (!in.open(QIODevice::ReadOnly)) {
        return unexpected(std::string("The picture cannot be opened."));
    }
    if (in.size() > pictureLimit) {
        return unexpected(std::string("The picture is too large to preview."));
    }
    QImageReader reader(&in);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return unexpected(std::string("The file holds no picture that can be read."));
    }
    // The scaled size applies before the orientation, so fit the stored size; a quarter turn keeps the limit
    // square-symmetric.
    const QSize stored = reader.size();
    if (stored.isValid() && (stored.width() > largest.width() || stored.height() > largest.height())) {
        reader.setScaledSize(stored.scaled(largest, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return unexpected(reader.errorString().toStdString());
    }
    // A decoder that ignores the scaled size, or a turn of a non-square bound, must not overstep the bound.
    if (image.width() > largest.width() || image.height() > largest.height()) {
        image = image.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return fromQImage(image);
}

PreviewResult readPdfPage(const std::filesystem::path& file, QSize size) {
    auto document = PdfDocument::open(file);
    if (!document) {
        return unexpected(std::string("The file is no PDF that can be read."));
    }
    if (document->isLocked() && !document->unlockWithEmptyPassword()) {
        return unexpected(std::string("The PDF is locked."));
    }
    const auto page = document->renderPage(0, size.width(), size.height());
    if (!page || page->isEmpty()) {
        return unexpected(std::string("The PDF's first page cannot be drawn."));
    }
    const QImage::Format format =
        page->format == Bitmap::Format::gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    return fromQImage(QImage(page->pixels.data(), page->width, page->height, page->bytesPerRow(), format));
}

PreviewResult decodeHere(const std::filesystem::path& file, PreviewKind kind, QSize size) {
    switch (kind) {
    case PreviewKind::picture:
        return readPicture(file, size);
    case PreviewKind::page:
        return readPdfPage(file, size);
    }
    return unexpected(std::string("Nothing to preview."));
}

PreviewResult decode(const std::filesystem::path& file, PreviewKind kind, int width, int height) {
    // Some image formats (SVG's text among them) need a GUI application; no window is ever shown.
    static int argc = 3;
    static char name[] = "orrinel-preview";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, platformOption, offscreen, nullptr};
    const auto application = std::make_unique<QGuiApplication>(argc, argv);
    // Qt converts and scales large images on threads of its global pool, and waits for ever for a thread it
    // could not start once the memory limit is near. On a thread of that pool it does the work itself, so the
    // decoding runs there, the one thread started while memory is still plentiful.
    PreviewResult result = unexpected(std::string("The decoder did not run."));
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->start([&] {
        try {
            result = decodeHere(file, kind, QSize(width, height));
        } catch (const std::bad_alloc&) {
            result = unexpected(std::string("The picture does not fit in the memory allowed."));
        }
    });
    pool->waitForDone();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    return runPreviewHelper(argc, argv, decode);
}
