#include "platform/ocr/TextRecognizer.h"

#include "platform/pdf/PdfDocument.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

const std::vector<std::string> recognitionLanguages = {"de-CH", "de-DE", "fr-CH", "en-US"};

TEST(TextRecognizer, MapsLanguageTagsToTesseractDataInOrderWithoutRepeats) {
    EXPECT_EQ(TextRecognizer(recognitionLanguages).tesseractLanguages(), "deu+fra+eng");
    EXPECT_EQ(TextRecognizer({"en-US", "de_AT"}).tesseractLanguages(), "eng+deu");
}

TEST(TextRecognizer, ReadsTheLinesOfARenderedPageInReadingOrder) {
    testing::TemporaryFolder folder;
    testing::PdfWriter pdf;
    pdf.addTextPage({"Rechnung Nummer 4711", "", "Bitte bezahlen Sie bis Freitag", "", "Merci beaucoup"});
    pdf.write(folder.file("page.pdf"));
    auto document = PdfDocument::open(folder.file("page.pdf"));
    ASSERT_TRUE(document);
    auto page = document->renderPage(0, 1240, 1754);
    ASSERT_TRUE(page);

    auto lines = TextRecognizer(recognitionLanguages).recogniseLines(*page);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0], "Rechnung Nummer 4711");
    EXPECT_EQ((*lines)[1], "Bitte bezahlen Sie bis Freitag");
    EXPECT_EQ((*lines)[2], "Merci beaucoup");
}

TEST(TextRecognizer, ABlankPictureHasNoLines) {
    Bitmap white{400, 300, Bitmap::Format::rgb, std::vector<uint8_t>(400 * 300 * 3, 0xff)};
    auto lines = TextRecognizer(recognitionLanguages).recogniseLines(white);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
}

TEST(TextRecognizer, RefusesABitmapWithoutPixelsOrWithMissingData) {
    TextRecognizer recognizer(recognitionLanguages);
    EXPECT_FALSE(recognizer.recogniseLines(Bitmap{}));
    EXPECT_FALSE(recognizer.recogniseLines(Bitmap{100, 100, Bitmap::Format::gray, std::vector<uint8_t>(50)}));
}

TEST(TextRecognizer, MissingRecognitionDataIsAnError) {
    Bitmap white{64, 64, Bitmap::Format::gray, std::vector<uint8_t>(64 * 64, 0xff)};
    auto lines = TextRecognizer({"xx-YY"}).recogniseLines(white);
    ASSERT_FALSE(lines);
    EXPECT_NE(lines.error().find("xx"), std::string::npos);
}

} // namespace
} // namespace orrinel
