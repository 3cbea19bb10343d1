#include "core/naming/FileKind.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(FileKind, KindExtensionAndStemFromTheName) {
    struct Case {
        std::string name;
        FileKind kind;
        std::string extension;
        std::string stem;
    };
    const Case cases[] = {
        {"Report.PDF", FileKind::pdf, "PDF", "Report"},
        {"Notes.Markdown", FileKind::text, "Markdown", "Notes"},
        {"clip.MP4", FileKind::video, "MP4", "clip"},
        {"archive.tar.gz", FileKind::other, "gz", "archive.tar"},
        {".bashrc", FileKind::other, "", ".bashrc"},
        {"notes.", FileKind::other, "", "notes"},
        {"README", FileKind::other, "", "README"},
        {"photo.jpeg", FileKind::image, "jpeg", "photo"},
        {"Screenshot 2026-07-14 at 10.15.32.png", FileKind::screenshot, "png",
         "Screenshot 2026-07-14 at 10.15.32"},
        {"Screen Recording 2026-07-14 at 10.15.32.mov", FileKind::video, "mov",
         "Screen Recording 2026-07-14 at 10.15.32"},
        {"CleanShot 2026-07-14.jpeg", FileKind::screenshot, "jpeg", "CleanShot 2026-07-14"},
        {"Bildschirmfoto 2026-07-14 um 10.15.32.heic", FileKind::screenshot, "heic",
         "Bildschirmfoto 2026-07-14 um 10.15.32"},
        {"my screenshot.png", FileKind::image, "png", "my screenshot"},
        {"Capture d\u2019\u00e9cran 2026-07-14.png", FileKind::screenshot, "png",
         "Capture d\u2019\u00e9cran 2026-07-14"},
        {"Capture d'\u00e9cran 2026-07-14.png", FileKind::screenshot, "png",
         "Capture d'\u00e9cran 2026-07-14"},
        {"Capture de\u0301cran 2026-07-14.png", FileKind::screenshot, "png",
         "Capture d\u00e9cran 2026-07-14"},
        {"screenshot.pdf", FileKind::pdf, "pdf", "screenshot"},
        {"data.YML", FileKind::text, "YML", "data"},
        {"\u00c9t\u00e9.JPG", FileKind::image, "JPG", "\u00c9t\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileKind::fromFileName(c.name), c.kind);
        EXPECT_EQ(fileExtension(c.name), c.extension);
        EXPECT_EQ(fileStem(c.name), c.stem);
    }
}

TEST(FileKind, RawValuesAreExact) {
    for (FileKind kind : FileKind::allCases()) {
        EXPECT_EQ(FileKind::fromRawValue(kind.rawValue()), kind);
    }
    EXPECT_FALSE(FileKind::fromRawValue("PDF"));
    EXPECT_FALSE(FileKind::fromRawValue("Screenshot"));
    EXPECT_EQ(FileKind::allCases().front(), FileKind::pdf);
    EXPECT_EQ(FileKind::allCases().back(), FileKind::other);
}

TEST(FileKind, PredicatesAndLists) {
    EXPECT_FALSE(FileKind(FileKind::other).isSupported());
    EXPECT_TRUE(FileKind(FileKind::video).isSupported());
    EXPECT_TRUE(FileKind(FileKind::screenshot).isMedia());
    EXPECT_FALSE(FileKind(FileKind::pdf).isMedia());
    EXPECT_TRUE(FileKind(FileKind::image).mayHoldText());
    EXPECT_FALSE(FileKind(FileKind::video).mayHoldText());
    EXPECT_EQ(FileKind::knownExtensions().size(), 30u);
    EXPECT_EQ(FileKind::screenshotPrefixes().size(), 11u);
}

} // namespace
} // namespace orrinel
