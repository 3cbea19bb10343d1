#include "app/views/PreviewContent.h"

#include "core/foundation/Log.h"

#include <QMimeDatabase>
#include <QStringDecoder>

#include <fstream>

namespace orrinel {

namespace {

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

// The renderer's image, copied into the window's own; a failure is logged and shows as "cannot show".
template <class Shown>
PreviewContent::Body rendered(PreviewRenderer& renderer, const std::filesystem::path& file,
                              extraction::PreviewKind kind, QSize size) {
    auto image = renderer.render(file, kind, size.width(), size.height());
    if (!image) {
        log::info("preview", "{} cannot be shown: {}", file.filename().string(), image.error().detail);
        return PreviewContent::CannotShow{};
    }
    const QImage view(image->pixels.data(), image->width, image->height, image->width * 4,
                      QImage::Format_RGBA8888);
    return Shown{view.copy()};
}

} // namespace

PreviewContent PreviewContent::load(const std::filesystem::path& file, PreviewRenderer& renderer,
                                    QSize largest) {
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
        // An A4 page at about 150 dots per inch; other shapes are fitted inside it on white.
        content.body = rendered<PdfPage>(renderer, file, extraction::PreviewKind::page, QSize(1240, 1754));
        return content;
    }
    if (type.name().startsWith(QStringLiteral("image/"))) {
        content.body = rendered<Picture>(renderer, file, extraction::PreviewKind::picture, largest);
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
