#pragma once

#include "adapters/extraction/PreviewRenderer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <variant>

namespace orrinel {

// A file made ready for the preview window, read off the GUI thread: a picture upright and no larger than
// asked, the first page of a PDF, the start of a text file, or only its name; a picture or PDF that cannot be
// decoded shows as such ("cannot show").
struct PreviewContent {
    struct Picture {
        QImage image;
    };
    struct PdfPage {
        QImage image;
    };
    struct Text {
        QString text;
        bool truncated = false;
    };
    struct Other {};
    struct CannotShow {};

    using Body = std::variant<Other, Picture, PdfPage, Text, CannotShow>;

    std::filesystem::path file;
    QString displayName; // the file's name for display; not a path to open
    Body body;

    // Reads the file: the renderer decodes pictures and PDFs, out of this process; a picture or PDF it cannot
    // decode shows as CannotShow, a file of no other known type as Other. Pictures are scaled down to fit
    // `largest` with the EXIF orientation applied.
    static PreviewContent load(const std::filesystem::path& file, PreviewRenderer& renderer,
                               QSize largest = QSize(2048, 2048));

    // Text files are shown up to this many bytes.
    static constexpr qint64 textLimit = 1 << 20;
};

} // namespace orrinel
