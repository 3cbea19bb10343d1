/*
 * Tests the file preview from end to end: files are written to a temporary folder, QuickLook is
 * asked to show them, and the widgets of its PreviewPanel are read back by object name. Previewer
 * bundles what a case needs: a folder scope that logs accesses, a LivePreviewRenderer that runs a
 * helper program, and the QuickLook built on both. A look ends with the settled signal, so a test
 * waits for it before reading the panel. The signal's flag tells whether the file reached the
 * window: one that cannot be decoded still does, in a state of its own, while a missing one does
 * not.
 */
#include "app/views/QuickLook.h"

#include "app/views/PreviewPanel.h"
#include "core/model/Strings.h"
#include "tests/app/views/support/QtApplication.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/extraction/FileFixtures.h"
#include "tests/support/extraction/PdfWriter.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orrinel {
namespace {

// Remembers every start and stop, and can refuse.
class RecordingFolderScope : public FolderScope {
public:
    // The event is logged before the answer is given, so a refused start is in the list too. No
    // stop may follow it, and that is how a test tells a refusal from an access that is held.
    bool startAccessing(const std::filesystem::path& folder) override {
        events.push_back("start " + folder.string());
        return !refuses;
    }
    void stopAccessing(const std::filesystem::path& folder) override {
        events.push_back("stop " + folder.string());
    }

    // Both calls write to one list, so their order shows: a move from folder a to folder b has to
    // read "stop a", "start b". Tests clear it between steps.
    std::vector<std::string> events;
    bool refuses = false;
};

// A landscape photo, red on the left and blue on the right, stored with the EXIF orientation "rotate 90°
// clockwise to display": shown upright it stands portrait with red at the top.
std::filesystem::path writeRotatedPhoto(const testing::TemporaryFolder& folder) {
    // The left half of the 80 × 40 pixels is red. A clockwise quarter turn brings the left edge to
    // the top, which gives 40 × 80 with red in rows 0 to 39 and blue in rows 40 to 79.
    QImage image(80, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 40, Qt::red);
    painter.fillRect(40, 0, 40, 40, Qt::blue);
    painter.end();
    const auto file = folder.file("photo.jpg");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 95));
    // Exiv2 adds the tag to the finished file and leaves the pixels as they lie, so a reader that
    // ignores the tag still gets an 80 × 40 picture with red on the left.
    auto stored = Exiv2::ImageFactory::open(file.string());
    stored->readMetadata();
    Exiv2::ExifData exif;
    // The tag holds an unsigned 16-bit value, and Exiv2 takes the stored type from the C++ type
    // assigned, hence the cast.
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    stored->setExifData(exif);
    stored->writeMetadata();
    return file;
}

// Three short lines give enough dark pixels for ShowsTheFirstPageOfAPdf to count, on a page that
// stays mostly white.
std::filesystem::path writePdf(const testing::TemporaryFolder& folder) {
    const auto file = folder.file("invoice.pdf");
    testing::PdfWriter writer;
    writer.addTextPage({"Rechnung 2026-07-14", "Swisscom", "CHF 79.90"});
    writer.write(file);
    return file;
}

// JPEG is lossy, so colours are compared with a margin: (250, 4, 3) still counts as red. Nothing
// can pass both this and isBluish, and a blend from the border of the two halves, such as (127, 0,
// 127), passes neither.
bool isReddish(QColor color) {
    return color.red() > 180 && color.blue() < 90;
}
bool isBluish(QColor color) {
    return color.blue() > 180 && color.red() < 90;
}

// The real preview helper, built beside the application.
const std::filesystem::path previewHelper = ORRINEL_PREVIEW_HELPER;

// A PNG of 8-bit samples (colour type 2 is RGB, 6 RGBA) whose image data are the given rows, each led by its
// filter byte; the rows may stop short of the height it states.
std::string png(uint32_t width, uint32_t height, char colourType, const QByteArray& rows) {
    // The CRC-32 that closes a PNG chunk, worked out bit by bit: it starts with all bits set,
    // takes the lowest bit first and is inverted at the end. A decoder may reject a chunk whose
    // sum is wrong, and the file would then fail for another reason than the one under test.
    const auto crc = [](const QByteArray& bytes) {
        uint32_t value = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            // Where char is signed, byte 0x89 would widen to 0xFFFFFF89 and upset the upper 24
            // bits, so it goes through an unsigned type first.
            value ^= static_cast<uint8_t>(byte);
            for (int bit = 0; bit < 8; ++bit) {
                // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
                // polynomial is mixed in only when the bit shifted out was 1.
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
            }
        }
        return ~value;
    };
    // PNG stores its numbers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
    const auto bigEndian = [](uint32_t value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
        return bytes;
    };
    // The length counts the data alone, while the checksum covers the four type letters as well.
    // IEND, with no data, therefore has length 0 but still a checksum over its name.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return bigEndian(static_cast<uint32_t>(data.size())) + typed + bigEndian(crc(typed));
    };
    // The header is 13 bytes: width and height at four each, the bit depth, the colour type, and
    // three zeros for the standard compression, the standard filtering and no interlacing.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray(1, '\x08') +
                              QByteArray(1, colourType) + QByteArray(3, '\0');
    // qCompress puts the length in front of zlib's stream.
    const QByteArray compressed = qCompress(rows, 9).mid(4);
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                             chunk("IDAT", compressed) + chunk("IEND", {});
    return bytes.toStdString();
}

// A PNG that says it is 60000 × 60000 pixels (14 GB decoded) in a few kilobytes.
std::string imageBomb() {
    // An RGBA row takes 1 + 60000 × 4 = 240001 bytes, so 4 MiB of zeros fill 17 rows and part of
    // the next. Zeros compress very well, which keeps the file small, and a zero filter byte means
    // an unfiltered row.
    return png(60000, 60000, '\x06', QByteArray(4 * 1024 * 1024, '\0'));
}

// Members are built in the order they are declared. quickLook takes the other two, so it has to
// stay last; it is then also the first to be destroyed.
struct Previewer {
    // Tests that need a misbehaving helper pass their own script and a short timeout; the others
    // run the real helper with the default one.
    explicit Previewer(std::filesystem::path helper = previewHelper,
                       std::chrono::milliseconds timeout = LivePreviewRenderer::defaultTimeout)
        : scope(std::make_shared<RecordingFolderScope>()),
          renderer(std::make_shared<LivePreviewRenderer>(std::move(helper), timeout)),
          quickLook(scope, renderer) {}

    // Shows and waits until the look for the file is over; true when it reached the window.
    bool show(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder) {
        // The spy counts only signals that arrive while it waits, so this relies on settled being
        // emitted from the event loop after show() has returned, not from inside the call.
        QSignalSpy spy(&quickLook, &QuickLook::settled);
        quickLook.show(file, folder);
        if (!spy.wait(20000)) {
            // ASSERT macros need a function returning void, so the failure is recorded by hand and
            // false is returned. A caller expecting false still fails through the recorded
            // failure.
            ADD_FAILURE() << "the preview never settled";
            return false;
        }
        return spy.takeFirst().at(0).toBool();
    }

    // Kept beside quickLook so that a test can read the events, or switch refuses on, between two
    // previews.
    std::shared_ptr<RecordingFolderScope> scope;
    std::shared_ptr<LivePreviewRenderer> renderer;
    QuickLook quickLook;
};

// Whether the window shows the "cannot show" state for the file: its name, the line saying so, and "Open".
void expectCannotShow(const Previewer& previewer, const QString& name) {
    PreviewPanel* panel = previewer.quickLook.panel();
    // This leaves the helper, not the test that called it; the null check keeps the lines below
    // from using a panel that does not exist.
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(std::holds_alternative<PreviewContent::CannotShow>(panel->content().body));
    EXPECT_TRUE(panel->isVisible());
    // A picture shown earlier must be gone, not merely covered. The widgets are checked besides
    // the content, because the content alone would not prove that the window followed it.
    EXPECT_TRUE(panel->shownImage().isNull());
    EXPECT_TRUE(panel->findChild<QLabel*>("preview-cannot-show")->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>("preview-name")->text(), name);
    EXPECT_TRUE(panel->findChild<QPushButton*>("preview-open")->isVisible());
}

TEST(QuickLook, ShowsAnExifRotatedPhotoUpright) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    ASSERT_TRUE(previewer.show(writeRotatedPhoto(folder), std::filesystem::path(folder.path())));
    const QImage shown = previewer.quickLook.panel()->shownImage();
    // Without the turn the size would be 80 × 40. The check stops the test at once, since row 70
    // below lies outside such an image.
    ASSERT_EQ(shown.size(), QSize(40, 80));
    // Both points lie in the middle of a 40-pixel half, far from the border at row 40 where JPEG
    // blends the colours. They also catch a turn the wrong way, which has the right size but blue
    // on top.
    EXPECT_TRUE(isReddish(shown.pixelColor(20, 10)));
    EXPECT_TRUE(isBluish(shown.pixelColor(20, 70)));
    EXPECT_TRUE(previewer.quickLook.panel()->isVisible());
    EXPECT_EQ(previewer.quickLook.panel()->windowTitle(), "photo.jpg");
}

TEST(QuickLook, ScalesLargePicturesDownOnLoad) {
    testing::TemporaryFolder folder;
    QImage big(3000, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const auto file = folder.file("wide.png");
    ASSERT_TRUE(big.save(QString::fromStdString(file.string())));
    LivePreviewRenderer renderer(previewHelper);
    // Loaded directly, without QuickLook or a window, so the size checked is that of the loaded
    // picture and not of a widget.
    const auto content = PreviewContent::load(file, renderer);
    ASSERT_TRUE(std::holds_alternative<PreviewContent::Picture>(content.body));
    const QSize size = std::get<PreviewContent::Picture>(content.body).image.size();
    // The longer side is brought to 2048, and the other follows: 1000 × 2048 / 3000 = 682.67. The
    // tolerance of 1 allows rounding either way.
    EXPECT_EQ(size.width(), 2048);
    EXPECT_NEAR(size.height(), 683, 1);
}

TEST(QuickLook, ShowsTheFirstPageOfAPdf) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    ASSERT_TRUE(previewer.show(writePdf(folder), std::nullopt));
    ASSERT_TRUE(std::holds_alternative<PreviewContent::PdfPage>(previewer.quickLook.panel()->content().body));
    const QImage page = previewer.quickLook.panel()->shownImage();
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    int light = 0;
    // Looking at every fourth pixel in both directions reads a sixteenth of the page. Each sample
    // counts as dark below grey 100 and as light otherwise, so the two counters add up to all
    // samples.
    for (int y = 0; y < page.height(); y += 4) {
        for (int x = 0; x < page.width(); x += 4) {
            (qGray(page.pixel(x, y)) < 100 ? dark : light)++;
        }
    }
    // A blank page fails the first check, and a page filled with black fails the second. Neither
    // depends on the font or the exact place of the text.
    EXPECT_GT(dark, 20) << "no text drawn on the page";
    EXPECT_GT(light, dark * 10) << "the page is not mostly white";
}

TEST(QuickLook, ShowsTextReadOnlyAndOtherFilesByNameWithOpen) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    const auto notes = folder.write("notes.txt", "Zeile eins\nZeile zwei – äöü\n");
    ASSERT_TRUE(previewer.show(notes, std::nullopt));
    auto* text = previewer.quickLook.panel()->findChild<QPlainTextEdit*>("preview-text");
    ASSERT_TRUE(text->isVisible());
    EXPECT_TRUE(text->isReadOnly());
    // The dash and the umlauts take several bytes each in UTF-8, so a reader that took the file
    // for Latin-1 would show other characters here.
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Zeile eins\nZeile zwei – äöü\n"));

    // The length is given because the data begin with a zero byte: read as a C string, the literal
    // would end there and the file would be empty.
    const auto archive = folder.write("data.bin", std::string("\x00\x01\x02\xff\xfe binary", 13));
    std::vector<QUrl> opened;
    // Stands in for the desktop, so that no real program starts; returning true reports that the
    // file was opened.
    previewer.quickLook.panel()->setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    previewer.quickLook.setLanguage("de");
    ASSERT_TRUE(previewer.show(archive, std::nullopt));
    auto* name = previewer.quickLook.panel()->findChild<QLabel*>("preview-name");
    auto* open = previewer.quickLook.panel()->findChild<QPushButton*>("preview-open");
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "data.bin");
    // This is the widget found during the first preview. The panel keeps its widgets from one file
    // to the next and hides those that do not apply.
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(open->text(), "Öffnen");
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(archive)));
}

// A file that no program on the desktop opens: the window says so in the person's language, until the next
// file shows.
TEST(QuickLook, OpenThatNoProgramTakesSaysTheFileCouldNotBeOpened) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    const auto archive = folder.write("data.bin", std::string("\x00\x01 binary", 9));
    for (const std::string language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        previewer.quickLook.setLanguage(language);
        ASSERT_TRUE(previewer.show(archive, std::nullopt));
        PreviewPanel* panel = previewer.quickLook.panel();
        // The opener refers to this counter, which lives for one pass, while the panel lives on;
        // the opener set further down replaces it before the pass ends.
        int asked = 0;
        panel->setOpener([&](const QUrl&) {
            ++asked;
            return false;
        });
        auto* line = panel->findChild<QLabel*>("preview-not-opened");
        ASSERT_TRUE(line);
        EXPECT_FALSE(line->isVisible());
        QTest::mouseClick(panel->findChild<QPushButton*>("preview-open"), Qt::LeftButton);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), QString::fromStdString(Strings::fileCouldNotBeOpened(language)));
        // A program that takes it the next time: the line goes.
        panel->setOpener([](const QUrl&) { return true; });
        QTest::mouseClick(panel->findChild<QPushButton*>("preview-open"), Qt::LeftButton);
        EXPECT_FALSE(line->isVisible());
    }
}

TEST(QuickLook, OpenHandsOverTheSameFileWhenItsNameIsNotUtf8) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    // Latin-1 "é": a name no UTF-16 string can carry back to the same bytes.
    const auto file = folder.write("Re\xe7u \xe9t\xe9.bin", std::string("\x00\x01 binary", 9));
    ASSERT_TRUE(previewer.show(file, std::nullopt));
    std::vector<QUrl> opened;
    previewer.quickLook.panel()->setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QTest::mouseClick(previewer.quickLook.panel()->findChild<QPushButton*>("preview-open"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    // The encoded form is compared because it shows the raw bytes: é is the single byte E9 here,
    // where UTF-8 would give C3 A9.
    const QByteArray encoded = opened[0].toEncoded();
    EXPECT_TRUE(encoded.endsWith("/Re%E7u%20%E9t%E9.bin")) << encoded.toStdString();
    EXPECT_EQ(QByteArray::fromPercentEncoding(encoded.mid(7)).toStdString(), file);
}

TEST(QuickLook, DamagedPicturesAndPdfsAndAnImageBombShowTheCannotShowState) {
    testing::TemporaryFolder folder;
    testing::PdfWriter writer;
    writer.addTextPage({"one"}).addTextPage({"two"});
    const std::string pdf = writer.bytes();
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    // Used twice: its first 20 bytes make the header-only case, and the whole file is the good
    // picture at the end.
    const auto photo = folder.file("whole.jpg");
    ASSERT_TRUE(small.save(QString::fromStdString(photo.string()), "JPEG"));
    const std::string jpeg = testing::readFile(photo);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The damaged files of the extraction tests, and a picture that would take 14 GB once decoded.
    const Case cases[] = {
        {"garbage.pdf", std::string(3000, '\xA5')},
        {"truncated.pdf", pdf.substr(0, pdf.size() / 2)},
        {"empty.pdf", ""},
        {"garbage.jpg", std::string(5000, '\x3C')},
        {"header-only.jpg", jpeg.substr(0, 20)},
        {"empty.jpg", ""},
        {"claims-a-picture.jpg", "not really"},
        {"bomb.png", imageBomb()},
    };
    // One window goes through all the cases, so a state left behind by one damaged file would show
    // in the next.
    Previewer previewer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // True although nothing can be decoded: the "cannot show" state counts as having reached
        // the window.
        ASSERT_TRUE(previewer.show(folder.write(c.name, c.bytes), std::nullopt));
        expectCannotShow(previewer, QString::fromUtf8(c.name));
    }
    // The window recovers: a good picture after a damaged one shows as a picture again.
    ASSERT_TRUE(previewer.show(photo, std::nullopt));
    EXPECT_EQ(previewer.quickLook.panel()->shownImage().size(), QSize(64, 48));
    EXPECT_FALSE(previewer.quickLook.panel()->findChild<QLabel*>("preview-cannot-show")->isVisible());
}

TEST(QuickLook, ADecoderThatCrashesOrHangsCostsOnlyThePreview) {
    testing::TemporaryFolder folder;
    // The bytes do not matter, since neither script reads them.
    const auto photo = folder.write("photo.jpg", "whatever a decoder chokes on");
    struct Case {
        const char* name;
        const char* body;
    };
    // $$ is the shell's own process, so the helper itself dies from the signal. With exec, sleep
    // takes the shell's place, so ending the helper leaves no sleeping child behind.
    const Case cases[] = {{"crashes", "kill -SEGV $$"}, {"hangs", "exec sleep 30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper =
            folder.write(std::string("helper-") + c.name, std::string("#!/bin/sh\n") + c.body + "\n");
        ::chmod(helper.c_str(), 0755);
        // The hanging case ends only through this timeout of 1.5 s, as the script would sleep for
        // 30.
        Previewer previewer(helper, std::chrono::milliseconds(1500));
        // Previewer::show() is not used here because it waits as well, and the time of the bare
        // call is what gets measured.
        QSignalSpy spy(&previewer.quickLook, &QuickLook::settled);
        const auto started = std::chrono::steady_clock::now();
        previewer.quickLook.show(photo, std::nullopt);
        // The GUI thread hands the file on and goes back to its events at once.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
        // Ten seconds leave room for the timeout but are shorter than the sleep, so a renderer
        // that waited for the helper to finish by itself would fail here.
        ASSERT_TRUE(spy.wait(10000));
        EXPECT_TRUE(spy.takeFirst().at(0).toBool());
        expectCannotShow(previewer, "photo.jpg");
    }
}

TEST(QuickLook, TheCannotShowLineIsInTheUsersLanguage) {
    testing::TemporaryFolder folder;
    const auto broken = folder.write("broken.pdf", "not really");
    Previewer previewer;
    for (const std::string language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        // Set before the look, in a window that already shows the line in the previous language,
        // so the text has to be replaced each time.
        previewer.quickLook.setLanguage(language);
        ASSERT_TRUE(previewer.show(broken, std::nullopt));
        EXPECT_EQ(previewer.quickLook.panel()->findChild<QLabel*>("preview-cannot-show")->text(),
                  QString::fromStdString(Strings::previewUnavailable(language)));
    }
}

TEST(QuickLook, HoldsOneFolderAccessFromOnePreviewToTheNext) {
    testing::TemporaryFolder folder;
    const auto first = folder.write("a/one.txt", "one");
    const auto second = folder.write("a/two.txt", "two");
    const auto other = folder.write("b/three.txt", "three");
    const std::filesystem::path a = folder / "a";
    const std::filesystem::path b = folder / "b";
    Previewer previewer;
    // A reference to the live list, so that clear() below empties the one the scope writes to.
    auto& events = previewer.scope->events;

    ASSERT_TRUE(previewer.show(first, a));
    ASSERT_TRUE(previewer.show(second, a));
    // Access is not kept when the next file is in the same folder: it is given back and asked for
    // again, with the stop first, so two are never held at once.
    EXPECT_EQ(events,
              (std::vector<std::string>{"start " + a.string(), "stop " + a.string(), "start " + a.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), a);
    EXPECT_EQ(previewer.quickLook.source().numberOfPreviewItems(), 1);
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(0), std::filesystem::path(second));
    // The source holds one item, so 0 is its one valid index; either side of it gives an empty
    // result.
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(-1), std::nullopt);
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(1), std::nullopt);

    // A missing file: the access still moves to the new folder, and the window keeps what it showed.
    events.clear();
    EXPECT_FALSE(previewer.show(folder.file("b/gone.txt"), b));
    EXPECT_EQ(events, (std::vector<std::string>{"stop " + a.string(), "start " + b.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), b);
    // Access and content part ways here: folder b is held while the source still names a file in
    // a.
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(0), std::filesystem::path(second));
    EXPECT_EQ(previewer.quickLook.panel()->findChild<QPlainTextEdit*>("preview-text")->toPlainText(), "two");

    // No folder: the previous access is given back and none is held.
    events.clear();
    ASSERT_TRUE(previewer.show(other, std::nullopt));
    EXPECT_EQ(events, (std::vector<std::string>{"stop " + b.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), std::nullopt);

    // A refused access: nothing is held and the preview goes ahead.
    previewer.scope->refuses = true;
    events.clear();
    ASSERT_TRUE(previewer.show(first, a));
    // No stop comes first because the step before left nothing held, and none follows because the
    // start was refused.
    EXPECT_EQ(events, (std::vector<std::string>{"start " + a.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), std::nullopt);
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(0), std::filesystem::path(first));
}

TEST(QuickLook, OnlyTheLatestPreviewReachesTheWindow) {
    testing::TemporaryFolder folder;
    const auto pdf = writePdf(folder);
    const auto notes = folder.write("notes.txt", "latest");
    Previewer previewer;
    QSignalSpy spy(&previewer.quickLook, &QuickLook::settled);
    previewer.quickLook.show(pdf, std::nullopt);
    previewer.quickLook.show(notes, std::nullopt);
    // Waiting for one signal would not do: the look that was overtaken settles too, and the window
    // may be judged only once both are over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, 20000));
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(0), std::filesystem::path(notes));
    EXPECT_EQ(previewer.quickLook.panel()->findChild<QPlainTextEdit*>("preview-text")->toPlainText(),
              "latest");
}

// The preview opens centred on the window that asked for it, not at the screen's corner over it; a later
// preview leaves the open window where the person put it; Escape closes it, from the text too.
TEST(QuickLook, OpensOverTheAskingWindowAndEscapeClosesIt) {
    testing::TemporaryFolder folder;
    const auto notes = folder.write("notes.txt", "Rechnung Swisscom\nCHF 79.90\n");
    const auto other = folder.write("archive.zip", std::string("PK\x03\x04", 4));
    QWidget asking;
    asking.setGeometry(180, 120, 500, 400);
    asking.show();
    QApplication::setActiveWindow(&asking);
    // Nothing hands this window to the previewer, so it has to be the active one before the first
    // preview opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));

    Previewer previewer;
    ASSERT_TRUE(previewer.show(notes, std::nullopt));
    PreviewPanel* panel = previewer.quickLook.panel();
    ASSERT_TRUE(panel && panel->isVisible());
    // The distance is the sum of both directions: an offset of (3, -4) counts 7 and passes.
    const QPoint offset = panel->frameGeometry().center() - asking.frameGeometry().center();
    // Within the window frame's width: the frame is known only once the window is shown.
    EXPECT_LE(offset.manhattanLength(), 8)
        << "preview " << panel->frameGeometry().x() << "," << panel->frameGeometry().y() << " "
        << panel->frameGeometry().width() << "x" << panel->frameGeometry().height() << ", asking "
        << asking.frameGeometry().x() << "," << asking.frameGeometry().y() << " "
        << asking.frameGeometry().width() << "x" << asking.frameGeometry().height();

    // Far from the centre of the asking window, which is near (430, 320), so centring again would
    // be noticed.
    panel->move(10, 10);
    ASSERT_TRUE(previewer.show(other, std::nullopt));
    EXPECT_EQ(panel->pos(), QPoint(10, 10));

    ASSERT_TRUE(previewer.show(notes, std::nullopt));
    auto* text = panel->findChild<QPlainTextEdit*>("preview-text");
    ASSERT_TRUE(text && text->isVisible());
    QApplication::setActiveWindow(panel);
    text->setFocus();
    // Sent to the text and not to the panel, because the focused editor sees the key first and
    // must not swallow it.
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST(QuickLook, Screenshots) {
    testing::TemporaryFolder folder;
    const auto photo = writeRotatedPhoto(folder);
    const auto pdf = writePdf(folder);
    const auto notes = folder.write("notes.txt", "Rechnung Swisscom\nCHF 79.90\n");
    const auto other = folder.write("archive.zip", std::string("PK\x03\x04", 4));
    const auto broken = folder.write("broken.pdf", "%PDF-1.7 and nothing more");
    const auto shots = testing::screenshotFolder();
    for (const std::string language : {"en", "fr", "de"}) {
        // A new window for each language, since the refusing opener set below would otherwise stay
        // in place.
        Previewer previewer;
        previewer.quickLook.setLanguage(language);
        const std::pair<std::string, std::filesystem::path> files[] = {
            {"photo", photo}, {"pdf", pdf}, {"text", notes}, {"other", other}, {"cannot-show", broken}};
        for (const auto& [kind, file] : files) {
            ASSERT_TRUE(previewer.show(file, std::nullopt));
            PreviewPanel* panel = previewer.quickLook.panel();
            // A fixed size makes the pictures comparable, and the events are processed so that the
            // new layout is in place before the grab.
            panel->resize(480, 360);
            QApplication::processEvents();
            const auto path = shots / ("preview-" + kind + "-" + language + ".png");
            EXPECT_TRUE(panel->grab().save(QString::fromStdString(path.string())));
            // The refused opening is photographed once per language, with the file that is shown
            // by name alone.
            if (kind == "other") {
                panel->setOpener([](const QUrl&) { return false; });
                QTest::mouseClick(panel->findChild<QPushButton*>("preview-open"), Qt::LeftButton);
                QApplication::processEvents();
                const auto notOpened = shots / ("preview-other-not-opened-" + language + ".png");
                EXPECT_TRUE(panel->grab().save(QString::fromStdString(notOpened.string())));
            }
        }
    }
}

} // namespace
} // namespace orrinel
