#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <variant>

namespace orrinel {

// A file made ready for the preview window, read off the GUI thread: a picture upright and no larger than
// asked, the first page of a PDF, the start of a text file, or only its name.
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

    std::filesystem::path file;
    QString displayName; // the file's name for display; not a path to open
    std::variant<Other, Picture, PdfPage, Text> body;

    // Reads the file; a file that cannot be read as what it claims to be shows as Other. Pictures are scaled
    // down to fit `largest` with the EXIF orientation applied.
    static PreviewContent load(const std::filesystem::path& file, QSize largest = QSize(2048, 2048));

    // Text files are shown up to this many bytes.
    static constexpr qint64 textLimit = 1 << 20;
};

} // namespace orrinel
