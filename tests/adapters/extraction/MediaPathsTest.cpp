/*
 * Checks what is read out of pictures and videos: dates, tags, sizes, text, faces and duration.
 * Except for one stored photograph, the inputs are made on the spot as written pictures, rendered
 * PDF pages, ffmpeg clips or plain bytes. They go to parseExifDate, look, extractImage and
 * extractVideo directly, or through InProcessExtractor, which chooses by file kind. The two paths
 * treat bad input differently: an undecodable picture is an error, while an undecodable video
 * still gives content holding its file name. Exif dates follow the process's time zone, so tests
 * that expect an exact one set it first.
 */
#include "adapters/extraction/media/MediaPaths.h"

#include "adapters/extraction/media/InProcessExtractor.h"
#include "platform/pdf/PdfDocument.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/ImageFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace orrinel::extraction {
namespace {

using testing::shellQuoted;

// A photograph of a footballer from OpenCV's sample images; source and licence in
// tests/data/extraction/README.md.
const std::filesystem::path photoWithFace = ORRINEL_SOURCE_DIR "/tests/data/extraction/messi5.jpg";

// Sets the process's time zone for one test.
class TimeZoneScope {
public:
    // Copies the old value before setenv, which may invalidate the pointer from getenv. TZ belongs
    // to the whole process, so the scope affects every thread while it lives.
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the earlier state, including having no TZ at all, and calls tzset so that the C
    // library picks up the change.
    ~TimeZoneScope() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty when TZ was not set, which the destructor must tell apart from a TZ that was set to
    // some value.
    std::optional<std::string> m_old;
};

// A picture of printed text, made by rendering a PDF page.
Bitmap printedText(const testing::TemporaryFolder& folder, std::vector<std::string> lines) {
    // Goes through a PDF in the caller's folder under a fixed name, so a second call with the same
    // folder reuses that name. A page that cannot be rendered makes value() throw and fails the
    // test.
    testing::PdfWriter pdf;
    pdf.addTextPage(std::move(lines));
    pdf.write(folder.file("text-source.pdf"));
    return PdfDocument::open(folder.file("text-source.pdf"))->renderPage(0, 1240, 1754).value();
}

TEST(MediaPaths, ExifDatesAreReadInTheMachinesTimeZone) {
    struct Case {
        const char* zone;
        const char* text;
        std::optional<double> unix;
    };
    // July is summer time in both cities. In Zurich, two hours ahead of UTC, 09:30 is 07:30 UTC,
    // hence 7200 seconds less; in New York, four hours behind, it is 13:30 UTC, hence 14400 more.
    // The other rows are rejected outright: wrong separators, no time, month 13, a trailing
    // letter, and blanks in place of digits.
    const Case cases[] = {
        {"UTC", "2026:07:14 09:30:00", 1784021400},
        {"Europe/Zurich", "2026:07:14 09:30:00", 1784021400 - 7200},
        {"America/New_York", "2026:07:14 09:30:00", 1784021400 + 4 * 3600},
        {"UTC", "2026-07-14 09:30:00", std::nullopt},
        {"UTC", "2026:07:14", std::nullopt},
        {"UTC", "2026:13:14 09:30:00", std::nullopt},
        {"UTC", "2026:07:14 09:30:00Z", std::nullopt},
        {"UTC", "    :  :     :  :  ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        TimeZoneScope zone(c.zone);
        auto date = parseExifDate(c.text);
        // Has to stop the turn on a mismatch, because the comparison below reads c.unix whenever a
        // date was parsed.
        ASSERT_EQ(date.has_value(), c.unix.has_value());
        if (date) {
            EXPECT_EQ(date->unixTime(), *c.unix);
        }
    }
}

TEST(MediaPaths, APhotoGivesItsExifDateCameraArtistAndSize) {
    TimeZoneScope zone("UTC");
    testing::TemporaryFolder folder;
    auto file = folder.file("IMG_0042.jpg");
    testing::writePicture(file, testing::gradient(160, 120));
    testing::writeExif(file, {{"Exif.Photo.DateTimeOriginal", "2026:07:14 09:30:00"},
                              {"Exif.Image.Model", ""},
                              {"Exif.Image.Artist", "Jana Keller"}});
    auto content = extractImage(OpenedFile(file));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->sourceFilename, "IMG_0042.jpg");
    // An empty Exif camera model is kept as an empty value, unlike the blank title of a video
    // further down, which is dropped.
    EXPECT_EQ(content->metadata,
              (MetadataMap{{MetadataKey::artist, "Jana Keller"}, {MetadataKey::cameraModel, ""}}));
    ASSERT_TRUE(content->capturedAt);
    EXPECT_EQ(content->capturedAt->unixTime(), 1784021400);
    EXPECT_EQ(content->pixelWidth, 160);
    EXPECT_EQ(content->pixelHeight, 120);
    // Text that was not found is an absent value, not an empty string.
    EXPECT_EQ(content->text, std::nullopt);
    EXPECT_TRUE(content->sceneLabels.empty());
    EXPECT_EQ(content->faceCount, 0); // the detectors ran and found nobody
    EXPECT_EQ(content->pageCount, std::nullopt);
    EXPECT_EQ(content->duration, std::nullopt);
}

TEST(MediaPaths, APhotoWithoutOrWithAnUnreadableExifDateHasNoCaptureDate) {
    testing::TemporaryFolder folder;
    auto plain = folder.file("plain.png");
    testing::writePicture(plain, testing::gradient(50, 40));
    auto hyphens = folder.file("hyphens.jpg");
    testing::writePicture(hyphens, testing::gradient(50, 40));
    testing::writeExif(hyphens, {{"Exif.Photo.DateTimeOriginal", "2026-07-14 09:30:00"}});
    // One file has no Exif data and the other a date with hyphens. Neither may turn into an error:
    // the size is still read and only the date is absent. No time zone is set because no date is
    // expected.
    for (const auto& file : {plain, hyphens}) {
        SCOPED_TRACE(file.filename().string());
        auto content = extractImage(OpenedFile(file));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->capturedAt, std::nullopt);
        EXPECT_TRUE(content->metadata.empty());
        EXPECT_EQ(content->pixelWidth, 50);
    }
}

TEST(MediaPaths, FacesInAPhotoAreCountedAndNamedAsPeople) {
    auto content = extractImage(OpenedFile(photoWithFace));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->faceCount, 1);
    // Compares the full list, so any further label beside "people" would fail as well.
    EXPECT_EQ(content->sceneLabels, std::vector<std::string>{"people"});
    EXPECT_EQ(content->pixelWidth, 548);
    EXPECT_EQ(content->pixelHeight, 342);
}

TEST(MediaPaths, APictureOfTextGivesItsLinesAndAScreenshotTakesTheSamePath) {
    testing::TemporaryFolder folder;
    auto file = folder.file("Screenshot 2026-07-14 at 09.30.00.png");
    // The empty string leaves a gap between the two printed lines; the expected text shows that
    // such a gap does not become a blank line.
    testing::writePicture(file, printedText(folder, {"Meeting notes", "", "Budget approved"}));
    InProcessExtractor extractor;
    auto asScreenshot = extractor.extract(file, FileKind::screenshot);
    auto asImage = extractor.extract(file, FileKind::image);
    ASSERT_TRUE(asScreenshot);
    ASSERT_TRUE(asImage);
    // Compares the whole contents, so the file kind may leave no trace in the result.
    EXPECT_EQ(*asScreenshot, *asImage);
    EXPECT_EQ(asScreenshot->text, "Meeting notes\nBudget approved");
    EXPECT_EQ(asScreenshot->pixelWidth, 1240);
}

TEST(MediaPaths, APagePhotographedWholeAtTwelveMegapixelsIsStillRead) {
    testing::TemporaryFolder folder;
    testing::PdfWriter pdf;
    // 24-point type on a page twice A4 each way: filling the photo's height, its letters are as large as
    // 12-point type on an A4 page photographed whole.
    pdf.pageWidth = 2 * 595;
    pdf.pageHeight = 2 * 842;
    pdf.addTextPage({"Rechnung Nummer 4711", "", "Bitte bezahlen Sie bis Freitag"});
    pdf.write(folder.file("page.pdf"));
    // 2050 by 2900 keeps the page's proportions and leaves 50 pixels above and below in a photo
    // 3000 high, and 975 on either side in one 4000 wide.
    Bitmap page = PdfDocument::open(folder.file("page.pdf"))->renderPage(0, 2050, 2900).value();
    // The copy below reads one byte per page pixel, so with any other format it would pick up the
    // wrong bytes.
    ASSERT_EQ(page.format, Bitmap::Format::gray);

    // The page on a dark desk, in a 4000 × 3000 photo.
    Bitmap photo{4000, 3000, Bitmap::Format::rgb, std::vector<uint8_t>(4000 * 3000 * 3, 70)};
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // Moves the page 50 rows down and 975 columns right, then multiplies by three bytes
            // per pixel. The page's first pixel lands at (50 × 4000 + 975) × 3 = 602925. The
            // single gray value goes into all three channels.
            uint8_t* pixel = &photo.pixels[((static_cast<size_t>(y) + 50) * photo.width + x + 975) * 3];
            pixel[0] = pixel[1] = pixel[2] = page.pixels[static_cast<size_t>(y) * page.width + x];
        }
    }
    Looked looked = look(photo);
    ASSERT_TRUE(looked.text);
    // Searches for the lines instead of comparing the full text, so anything else read from the
    // photo does not matter.
    EXPECT_NE(looked.text->find("Rechnung Nummer 4711"), std::string::npos) << *looked.text;
    EXPECT_NE(looked.text->find("Bitte bezahlen Sie bis Freitag"), std::string::npos) << *looked.text;
}

TEST(MediaPaths, LookingAtNothingFindsNothing) {
    // A bitmap without pixels must come back as a default result, with no exception from the
    // detectors or the text reader.
    Looked looked = look(Bitmap{});
    EXPECT_EQ(looked, Looked{});
}

TEST(MediaPaths, APictureThatCannotBeDecodedIsUnreadableWithItsName) {
    testing::TemporaryFolder folder;
    auto good = folder.file("good.jpg");
    testing::writePicture(good, testing::gradient(300, 200));
    std::string bytes = testing::readFile(good);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cut-off case starts with the first 20 bytes of a real JPEG, so it looks like a picture
    // at the start but has no image data to decode.
    const Case cases[] = {
        {"garbage", std::string(5000, '\x3C')},
        {"header only", bytes.substr(0, 20)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = folder.file("Urlaub.jpg");
        testing::writeFile(file, c.bytes);
        auto content = extractImage(OpenedFile(file));
        ASSERT_FALSE(content);
        // The error carries the bare file name, not the path in the temporary folder.
        EXPECT_EQ(content.error(), ExtractionError::unreadable("Urlaub.jpg"));
    }
}

TEST(MediaPaths, AVideoGivesItsCommonMetadataCreationDateAndDuration) {
    testing::TemporaryFolder folder;
    auto file = folder.file("clip.mkv");
    // Needs ffmpeg on the path. It makes 20 blue frames, 2 seconds at 10 per second, and sets both
    // artist and author to see which one wins.
    ASSERT_TRUE(testing::run("ffmpeg -nostdin -f lavfi -i color=c=blue:s=32x32:d=2:r=10 -c:v mpeg4 "
                             "-metadata title='Harbour at dawn' -metadata artist='Ann Vogel' "
                             "-metadata author='Ben Roth' -metadata album='Summer' -metadata subject=Boats "
                             "-metadata creator=Camera -metadata comment=ignored -metadata description='  ' "
                             "-metadata creation_time=2026-07-14T09:30:00Z " +
                             shellQuoted(file.string())));
    ExtractedContent content = extractVideo(OpenedFile(file));
    EXPECT_EQ(content.sourceFilename, "clip.mkv");
    // The comment tag and the blank description have no entry here: the whole map is compared, so
    // passing either one on would fail.
    EXPECT_EQ(content.metadata, (MetadataMap{{MetadataKey::title, "Harbour at dawn"},
                                             {MetadataKey::subject, "Boats"},
                                             {MetadataKey::creator, "Camera"},
                                             {MetadataKey::artist, "Ben Roth"}, // the author came later
                                             {MetadataKey::albumOrShow, "Summer"}}));
    ASSERT_TRUE(content.capturedAt);
    // The creation time names UTC itself with its Z, so this test needs no TimeZoneScope.
    EXPECT_EQ(content.capturedAt->unixTime(), 1784021400);
    ASSERT_TRUE(content.duration);
    // The tolerance is one and a half frames of 0.1 s, since a container's duration need not match
    // the requested length exactly.
    EXPECT_NEAR(*content.duration, 2.0, 0.15);
    EXPECT_EQ(content.text, std::nullopt);
    EXPECT_EQ(content.pixelWidth, std::nullopt);
}

TEST(MediaPaths, AVideoAuthorIsTheArtistAndABlankTitleIsDropped) {
    testing::TemporaryFolder folder;
    auto file = folder.file("clip.mkv");
    ASSERT_TRUE(testing::run("ffmpeg -nostdin -f lavfi -i color=c=blue:s=32x32:d=1:r=10 -c:v mpeg4 "
                             "-metadata title='   ' -metadata author='Ben Roth' " +
                             shellQuoted(file.string())));
    ExtractedContent content = extractVideo(OpenedFile(file));
    EXPECT_EQ(content.metadata, (MetadataMap{{MetadataKey::artist, "Ben Roth"}}));
}

TEST(MediaPaths, AFileThatIsNoMovieGivesOnlyItsName) {
    testing::TemporaryFolder folder;
    // The second entry is an empty file. Both must give the same result as a file that does not
    // exist, checked after the loop.
    for (const std::string& bytes : {std::string(4096, '\x11'), std::string()}) {
        auto file = folder.file("Ferien.mov");
        testing::writeFile(file, bytes);
        // The fields left out of the initializer keep their defaults, so the comparison also shows
        // that nothing else was filled in.
        EXPECT_EQ(extractVideo(OpenedFile(file)), ExtractedContent{.sourceFilename = "Ferien.mov"});
    }
    EXPECT_EQ(extractVideo(OpenedFile(folder.file("gone.mp4"))),
              ExtractedContent{.sourceFilename = "gone.mp4"});
}

TEST(MediaPaths, OtherFilesAreUnsupportedWithoutBeingTouched) {
    // The path does not exist, so the unsupported error has to come from the kind alone, ahead of
    // any attempt to open the file.
    auto result = InProcessExtractor().extract("/nonexistent/archive.zip", FileKind::other);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ExtractionError::unsupported(FileKind::other));
}

} // namespace
} // namespace orrinel::extraction
