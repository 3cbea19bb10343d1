#include "platform/ocr/TextRecognizer.h"

#include "platform/pdf/PdfDocument.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

#include <chrono>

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

// A page of forty lines takes seconds to read in full; with a limit of a millisecond the recognizer gives up
// at its first check and says why, instead of returning what it found by then.
TEST(TextRecognizer, GivesUpOnAPictureOnceItsEffortLimitHasPassed) {
    using namespace std::chrono_literals;
    testing::TemporaryFolder folder;
    testing::PdfWriter pdf;
    std::vector<std::string> text;
    for (int line = 1; line <= 40; ++line) {
        text.push_back("Zeile " + std::to_string(line) + ": Beratung, Reisekosten und Spesen 1'800.00");
    }
    pdf.addTextPage(text);
    pdf.write(folder.file("page.pdf"));
    auto document = PdfDocument::open(folder.file("page.pdf"));
    ASSERT_TRUE(document);
    auto page = document->renderPage(0, 1240, 1754);
    ASSERT_TRUE(page);

    TextRecognizer recognizer(recognitionLanguages, 1ms);
    // The language data loads outside the limit.
    Bitmap white{64, 64, Bitmap::Format::gray, std::vector<uint8_t>(64 * 64, 0xff)};
    ASSERT_TRUE(recognizer.recogniseLines(white));
    const auto started = std::chrono::steady_clock::now();
    auto lines = recognizer.recogniseLines(*page);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error(), "Text recognition took too long.");
#if !defined(__SANITIZE_ADDRESS__)
    // Finding the lines is not held to the limit; reading them would take several times this.
    EXPECT_LT(took, 2s);
#endif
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
