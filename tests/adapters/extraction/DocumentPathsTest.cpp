#include "adapters/extraction/DocumentPaths.h"

#include "adapters/extraction/media/MediaPaths.h"
#include "core/foundation/Text.h"
#include "platform/pdf/PdfDocument.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

namespace orrinel::extraction {
namespace {

using testing::PdfWriter;
using testing::shellQuoted;

// Stands in for text recognition: remembers the pages it was shown and answers as told.
struct ScriptedRecognition {
    Expected<std::string, ExtractionError> answer = std::string("recognised words");
    std::vector<Bitmap> shown;

    TextRecognition function() {
        return [this](const Bitmap& page) {
            shown.push_back(page);
            return answer;
        };
    }
};

class DocumentPathsTest : public ::testing::Test {
protected:
    std::filesystem::path write(const PdfWriter& pdf, const std::string& name = "doc.pdf") {
        auto file = folder.file(name);
        pdf.write(file);
        return file;
    }

    testing::TemporaryFolder folder;
    ScriptedRecognition recognition;
};

TEST_F(DocumentPathsTest, ABornDigitalPdfGivesItsAttributesDatePagesAndText) {
    PdfWriter pdf;
    pdf.info = {{"Title", "Rechnung Juli"},
                {"Author", "Jana Keller"},
                {"Subject", ""},
                {"Creator", "Writer"},
                {"Producer", "pdfwriter 1"},
                {"Keywords", "invoice; july"},
                {"CreationDate", "D:20260714093000Z"}};
    pdf.addTextPage({"Stadtwerke Bern"}).addTextPage({"Rechnung 4711"});
    auto content = extractPDF(OpenedFile(write(pdf, "scan 3.pdf")), recognition.function());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->sourceFilename, "scan 3.pdf");
    EXPECT_EQ(content->metadata, (MetadataMap{{MetadataKey::title, "Rechnung Juli"},
                                              {MetadataKey::author, "Jana Keller"},
                                              {MetadataKey::subject, ""},
                                              {MetadataKey::creator, "Writer"},
                                              {MetadataKey::producer, "pdfwriter 1"},
                                              {MetadataKey::keywords, "invoice, july"}}));
    ASSERT_TRUE(content->capturedAt);
    EXPECT_EQ(content->capturedAt->unixTime(), 1784021400);
    EXPECT_EQ(content->pageCount, 2);
    EXPECT_EQ(content->text, "Stadtwerke Bern\nRechnung 4711\n");
    EXPECT_TRUE(recognition.shown.empty());
    EXPECT_EQ(content->duration, std::nullopt);
    EXPECT_EQ(content->pixelWidth, std::nullopt);
    EXPECT_EQ(content->faceCount, std::nullopt);
    EXPECT_TRUE(content->sceneLabels.empty());
}

TEST_F(DocumentPathsTest, KeywordsAreAbsentWhenTheEntryHoldsNoItem) {
    struct Case {
        const char* name;
        std::optional<std::string> entry;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"no entry", std::nullopt, std::nullopt},
        {"only separators", " ; , ", std::nullopt},
        {"one", "receipt", "receipt"},
        {"mixed separators", "a,b ; c", "a, b, c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfWriter pdf;
        if (c.entry) {
            pdf.info["Keywords"] = *c.entry;
        }
        pdf.addTextPage({"text"});
        auto content = extractPDF(OpenedFile(write(pdf)), recognition.function());
        ASSERT_TRUE(content);
        auto it = content->metadata.find(MetadataKey::keywords);
        EXPECT_EQ(it == content->metadata.end() ? std::nullopt : std::optional(it->second), c.expected);
    }
}

TEST_F(DocumentPathsTest, OnlyTheFirstThreePagesAreReadAndBlankOnesAreSkipped) {
    PdfWriter pdf;
    pdf.addTextPage({"one"}).addTextPage({}).addTextPage({"three"}).addTextPage({"four"});
    auto content = extractPDF(OpenedFile(write(pdf)), recognition.function());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, "one\nthree\n");
    EXPECT_EQ(content->pageCount, 4);
}

TEST_F(DocumentPathsTest, ThreeBlankPagesSendPageOneToTextRecognitionAndPageFourIsNeverRead) {
    PdfWriter pdf;
    pdf.addTextPage({}).addTextPage({"   "}).addTextPage({}).addTextPage({"Seite vier"});
    auto content = extractPDF(OpenedFile(write(pdf)), recognition.function());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, "recognised words");
    EXPECT_EQ(content->pageCount, 4);
    ASSERT_EQ(recognition.shown.size(), 1u);
    EXPECT_EQ(recognition.shown[0].width, 1240);
    EXPECT_EQ(recognition.shown[0].height, 1754);
}

TEST_F(DocumentPathsTest, WithoutRecognisedTextTheContentStillComes) {
    PdfWriter pdf;
    pdf.info = {{"Title", "Scan"}, {"CreationDate", "D:20260101120000Z"}};
    pdf.addTextPage({});
    struct Case {
        const char* name;
        Expected<std::string, ExtractionError> answer;
    };
    const Case cases[] = {
        {"nothing recognised", std::string()},
        {"only white space recognised", std::string(" \n ")},
        {"recognition failed", unexpected(ExtractionError::unreadable("no data"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recognition.answer = c.answer;
        auto content = extractPDF(OpenedFile(write(pdf)), recognition.function());
        ASSERT_TRUE(content);
        EXPECT_EQ(content->text, std::nullopt);
        EXPECT_EQ(content->pageCount, 1);
        EXPECT_EQ(content->metadata.at(MetadataKey::title), "Scan");
        EXPECT_TRUE(content->capturedAt);
    }
}

TEST_F(DocumentPathsTest, APdfWithoutPagesHasPageCountZeroAndNoText) {
    PdfWriter pdf;
    auto content = extractPDF(OpenedFile(write(pdf)), recognition.function());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->pageCount, 0);
    EXPECT_EQ(content->text, std::nullopt);
    EXPECT_TRUE(recognition.shown.empty());
}

TEST_F(DocumentPathsTest, AScannedPageIsReadByTextRecognition) {
    // Page 1 holds only a picture of text: a rendered page of another PDF.
    PdfWriter source;
    source.addTextPage({"Stadtwerke Bern", "", "Rechnung Nummer 4711"});
    auto sourceDocument = PdfDocument::open(write(source, "source.pdf"));
    ASSERT_TRUE(sourceDocument);
    auto picture = sourceDocument->renderPage(0, 827, 1169); // about 100 dots per inch
    ASSERT_TRUE(picture);
    PdfWriter scan;
    scan.addPicturePage(*picture);

    auto content = extractPDF(OpenedFile(write(scan, "scan.pdf")), extraction::recogniseText);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, "Stadtwerke Bern\nRechnung Nummer 4711");
}

TEST_F(DocumentPathsTest, AnOwnerPasswordAloneDoesNotStopReadingButAUserPasswordDoes) {
    PdfWriter pdf;
    pdf.info = {{"Title", "Lohnausweis"}};
    pdf.addTextPage({"Bruttolohn"});
    auto plain = write(pdf, "plain.pdf");
    auto ownerOnly = folder.file("owner.pdf");
    auto userLocked = folder.file("user.pdf");
    ASSERT_TRUE(testing::run("qpdf --encrypt '' owner-pw 256 -- " + shellQuoted(plain.string()) + " " +
                             shellQuoted(ownerOnly.string())));
    ASSERT_TRUE(testing::run("qpdf --encrypt user-pw owner-pw 256 -- " + shellQuoted(plain.string()) + " " +
                             shellQuoted(userLocked.string())));

    auto owner = extractPDF(OpenedFile(ownerOnly), recognition.function());
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->text, "Bruttolohn\n");
    EXPECT_EQ(owner->metadata.at(MetadataKey::title), "Lohnausweis");

    auto user = extractPDF(OpenedFile(userLocked), recognition.function());
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error(), ExtractionError::encrypted());
}

TEST_F(DocumentPathsTest, AFileThatIsNoPdfIsUnreadableWithItsName) {
    PdfWriter pdf;
    pdf.addTextPage({"one"}).addTextPage({"two"});
    std::string bytes = pdf.bytes();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", std::string(3000, '\xA5')},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.file("Beleg.pdf");
        testing::writeFile(file, c.bytes);
        auto content = extractPDF(OpenedFile(file), recognition.function());
        ASSERT_FALSE(content);
        EXPECT_EQ(content.error(), ExtractionError::unreadable("Beleg.pdf"));
    }
    auto missing = extractPDF(OpenedFile(folder.file("gone.pdf")), recognition.function());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ExtractionError::unreadable("gone.pdf"));
}

TEST_F(DocumentPathsTest, TextFilesAreReadAsUtf8OrElseLatin1) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string eWithMarks = "e\xCC\x81\xCC\xA7"; // e + two combining marks: one character
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"utf-8", "Grüezi\nmitenand  ", "Grüezi\nmitenand  "},
        {"latin-1", "caf\xE9 cr\xE8me", "café crème"},
        {"utf-16 with byte-order mark", std::string("\xFF\xFEh\0i\0", 6), std::string("ÿþh\0i\0", 8)},
        {"white space only", " \n\t \r\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"5000 characters", std::string(5000, 'x'), std::string(2000, 'x')},
        {"emoji at the cut", std::string(1999, 'a') + family + "tail", std::string(1999, 'a') + family},
        {"combining marks at the cut", std::string(1999, 'a') + eWithMarks + "tail",
         std::string(1999, 'a') + eWithMarks},
    };
    testing::TemporaryFolder files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = files.file("notes.txt");
        testing::writeFile(file, c.bytes);
        auto content = extractText(OpenedFile(file));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->sourceFilename, "notes.txt");
        EXPECT_EQ(content->text, c.expected);
        EXPECT_TRUE(content->metadata.empty());
        EXPECT_EQ(content->pageCount, std::nullopt);
        EXPECT_EQ(content->capturedAt, std::nullopt);
    }
}

TEST_F(DocumentPathsTest, ATextFileThatCannotBeReadIsUnreadableWithItsName) {
    auto missing = extractText(OpenedFile(folder.file("gone.txt")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ExtractionError::unreadable("gone.txt"));
    std::filesystem::create_directory(folder.file("folder.txt"));
    auto directory = extractText(OpenedFile(folder.file("folder.txt")));
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error(), ExtractionError::unreadable("folder.txt"));
}

} // namespace
} // namespace orrinel::extraction
