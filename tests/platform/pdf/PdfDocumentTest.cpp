#include "platform/pdf/PdfDocument.h"

#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel {
namespace {

using testing::PdfWriter;
using testing::TemporaryFolder;

class PdfDocumentTest : public ::testing::Test {
protected:
    std::filesystem::path write(const PdfWriter& pdf, const std::string& name = "doc.pdf") {
        auto file = folder.file(name);
        pdf.write(file);
        return file;
    }

    TemporaryFolder folder;
};

TEST_F(PdfDocumentTest, ReadsTheInformationEntriesAsTheyAreStored) {
    PdfWriter pdf;
    pdf.info = {{"Title", "Rechnung März"},
                {"Author", "  Jana Keller "},
                {"Subject", ""},
                {"Producer", "pdfwriter"},
                {"Keywords", " invoice; march ,2026;; ,"},
                {"CreationDate", "D:20260714093000Z"}};
    pdf.addTextPage({"Hello"});
    auto document = PdfDocument::open(write(pdf));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->infoText("Title"), "Rechnung März");
    EXPECT_EQ(document->infoText("Author"), "  Jana Keller ");
    EXPECT_EQ(document->infoText("Subject"), ""); // present, though empty
    EXPECT_EQ(document->infoText("Creator"), std::nullopt);
    EXPECT_EQ(document->infoText("Producer"), "pdfwriter");
    EXPECT_EQ(document->keywords(), (std::vector<std::string>{"invoice", "march", "2026"}));
    ASSERT_TRUE(document->creationDate());
    EXPECT_EQ(document->creationDate()->unixTime(), 1784021400); // 2026-07-14 09:30:00 UTC
}

TEST_F(PdfDocumentTest, MissingEntriesAreAbsent) {
    PdfWriter pdf;
    pdf.addTextPage({"Hello"});
    auto document = PdfDocument::open(write(pdf));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->infoText("Title"), std::nullopt);
    EXPECT_EQ(document->keywords(), std::nullopt);
    EXPECT_EQ(document->creationDate(), std::nullopt);

    PdfWriter badDate;
    badDate.info = {{"CreationDate", "yesterday"}};
    badDate.addTextPage({"Hello"});
    auto other = PdfDocument::open(write(badDate, "bad-date.pdf"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->creationDate(), std::nullopt);
}

TEST_F(PdfDocumentTest, GivesEachPagesTextAndNothingPastTheLastPage) {
    PdfWriter pdf;
    pdf.addTextPage({"First page", "second line"}).addTextPage({}).addTextPage({"Third"});
    auto document = PdfDocument::open(write(pdf));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 3);
    ASSERT_TRUE(document->pageText(0));
    EXPECT_NE(document->pageText(0)->find("First page"), std::string::npos);
    EXPECT_NE(document->pageText(0)->find("second line"), std::string::npos);
    ASSERT_TRUE(document->pageText(1));
    EXPECT_EQ(document->pageText(1)->find_first_not_of(" \n\f"), std::string::npos);
    EXPECT_NE(document->pageText(2)->find("Third"), std::string::npos);
    EXPECT_EQ(document->pageText(3), std::nullopt);
    EXPECT_EQ(document->pageText(-1), std::nullopt);
}

TEST_F(PdfDocumentTest, ADocumentWithoutPagesOpens) {
    PdfWriter pdf;
    auto document = PdfDocument::open(write(pdf));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 0);
    EXPECT_EQ(document->renderPage(0, 1240, 1754), std::nullopt);
}

TEST_F(PdfDocumentTest, RendersThePageOntoABitmapOfTheAskedSize) {
    PdfWriter pdf;
    pdf.pageWidth = 842; // landscape: fits by width, white bands above and below
    pdf.pageHeight = 595;
    pdf.addTextPage({"WWWWWWWWWWWWWWWWWWWW"});
    auto document = PdfDocument::open(write(pdf));
    ASSERT_TRUE(document);
    auto bitmap = document->renderPage(0, 1240, 1754);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 1240);
    EXPECT_EQ(bitmap->height, 1754);
    EXPECT_EQ(bitmap->format, Bitmap::Format::gray);
    ASSERT_EQ(bitmap->pixels.size(), 1240u * 1754u);
    // The text sits near the top of the scaled page, which starts about 439 rows down.
    auto darkIn = [&](int fromRow, int toRow) {
        return std::count_if(bitmap->pixels.begin() + fromRow * 1240, bitmap->pixels.begin() + toRow * 1240,
                             [](uint8_t v) { return v < 128; });
    };
    EXPECT_EQ(darkIn(0, 430), 0);
    EXPECT_GT(darkIn(440, 700), 1000);
    EXPECT_EQ(darkIn(1320, 1754), 0);
}

TEST_F(PdfDocumentTest, AnOwnerPasswordAloneLeavesTheDocumentReadable) {
    PdfWriter pdf;
    pdf.addTextPage({"Secret plans"});
    auto plain = write(pdf, "plain.pdf");
    auto ownerOnly = folder.file("owner.pdf");
    auto userLocked = folder.file("user.pdf");
    ASSERT_TRUE(testing::run("qpdf --encrypt '' owner-pw 256 -- " + testing::shellQuoted(plain.string()) +
                             " " + testing::shellQuoted(ownerOnly.string())));
    ASSERT_TRUE(testing::run("qpdf --encrypt user-pw owner-pw 256 -- " +
                             testing::shellQuoted(plain.string()) + " " +
                             testing::shellQuoted(userLocked.string())));

    auto owner = PdfDocument::open(ownerOnly);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->isEncrypted());
    EXPECT_TRUE(owner->unlockWithEmptyPassword());
    EXPECT_NE(owner->pageText(0).value_or("").find("Secret plans"), std::string::npos);

    auto user = PdfDocument::open(userLocked);
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->isLocked());
    EXPECT_FALSE(user->unlockWithEmptyPassword());
}

TEST_F(PdfDocumentTest, GarbageDoesNotOpen) {
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(4096, '\x5a')},
        {"header only", "%PDF-1.4\n"},
        {"not a pdf", "\x89PNG\r\n\x1a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.file("bad.pdf");
        testing::writeFile(file, c.bytes);
        EXPECT_FALSE(PdfDocument::open(file));
    }
    EXPECT_FALSE(PdfDocument::open(folder.file("missing.pdf")));
}

TEST_F(PdfDocumentTest, ATruncatedFileDoesNotOpen) {
    PdfWriter pdf;
    pdf.addTextPage({"One"}).addTextPage({"Two"}).addTextPage({"Three"});
    std::string bytes = pdf.bytes();
    for (size_t keep : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 40}) {
        SCOPED_TRACE(keep);
        auto file = folder.file("cut.pdf");
        testing::writeFile(file, bytes.substr(0, keep));
        EXPECT_FALSE(PdfDocument::open(file));
    }
}

} // namespace
} // namespace orrinel
