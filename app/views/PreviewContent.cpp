#include "app/views/PreviewContent.h"

#include "platform/pdf/PdfDocument.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <fstream>

namespace orrinel {

namespace {

// Pictures larger than this are not decoded for a preview.
constexpr std::uintmax_t pictureLimit = 256u << 20;

// Reads up to `limit` bytes through the path's own bytes, which need not be UTF-8.
QByteArray readBytes(const std::filesystem::path& file, std::uintmax_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(limit));
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<qsizetype>(in.gcount()));
    return bytes;
}

QImage fromBitmap(const Bitmap& bitmap) {
    const QImage::Format format =
        bitmap.format == Bitmap::Format::gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    // The view over the bitmap's rows is copied before the bitmap goes.
    return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.bytesPerRow(), format).copy();
}

std::optional<QImage> readPicture(const std::filesystem::path& file, std::uintmax_t size, QSize largest) {
    if (size > pictureLimit) {
        return std::nullopt;
    }
    QByteArray bytes = readBytes(file, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    // The scaled size applies before the orientation, so fit the stored size; a quarter turn keeps the limit
    // square-symmetric.
    const QSize stored = reader.size();
    if (stored.isValid() && (stored.width() > largest.width() || stored.height() > largest.height())) {
        reader.setScaledSize(stored.scaled(largest, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> readPdfPage(const std::filesystem::path& file) {
    auto document = PdfDocument::open(file);
    if (!document) {
        return std::nullopt;
    }
    if (document->isLocked() && !document->unlockWithEmptyPassword()) {
        return std::nullopt;
    }
    // An A4 page at about 150 dots per inch; other shapes are fitted inside it on white.
    const auto page = document->renderPage(0, 1240, 1754);
    if (!page || page->isEmpty()) {
        return std::nullopt;
    }
    return fromBitmap(*page);
}

} // namespace

PreviewContent PreviewContent::load(const std::filesystem::path& file, QSize largest) {
    PreviewContent content;
    content.file = file;
    // For display only: a name that is not UTF-8 shows with replacement characters.
    content.displayName = QString::fromUtf8(file.filename().native());

    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return content;
    }
    const QByteArray head = readBytes(file, 4096);
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(content.displayName, head);

    if (type.inherits(QStringLiteral("application/pdf"))) {
        if (auto page = readPdfPage(file)) {
            content.body = PdfPage{std::move(*page)};
        }
        return content;
    }
    if (type.name().startsWith(QStringLiteral("image/"))) {
        if (auto picture = readPicture(file, size, largest)) {
            content.body = Picture{std::move(*picture)};
        }
        return content;
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        const QByteArray bytes = readBytes(file, static_cast<std::uintmax_t>(textLimit));
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        content.body = Text{decoder.decode(bytes), size > static_cast<std::uintmax_t>(textLimit)};
        return content;
    }
    return content;
}

} // namespace orrinel
