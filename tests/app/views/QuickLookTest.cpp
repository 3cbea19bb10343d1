#include "app/views/QuickLook.h"

#include "app/views/PreviewPanel.h"
#include "tests/app/views/support/QtApplication.h"
#include "tests/support/TemporaryFolder.h"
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

#include <string>
#include <vector>

namespace orrinel {
namespace {

// Remembers every start and stop, and can refuse.
class RecordingFolderScope : public FolderScope {
public:
    bool startAccessing(const std::filesystem::path& folder) override {
        events.push_back("start " + folder.string());
        return !refuses;
    }
    void stopAccessing(const std::filesystem::path& folder) override {
        events.push_back("stop " + folder.string());
    }

    std::vector<std::string> events;
    bool refuses = false;
};

// A landscape photo, red on the left and blue on the right, stored with the EXIF orientation "rotate 90°
// clockwise to display": shown upright it stands portrait with red at the top.
std::filesystem::path writeRotatedPhoto(const testing::TemporaryFolder& folder) {
    QImage image(80, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 40, Qt::red);
    painter.fillRect(40, 0, 40, 40, Qt::blue);
    painter.end();
    const auto file = folder.file("photo.jpg");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 95));
    auto stored = Exiv2::ImageFactory::open(file.string());
    stored->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
    stored->setExifData(exif);
    stored->writeMetadata();
    return file;
}

std::filesystem::path writePdf(const testing::TemporaryFolder& folder) {
    const auto file = folder.file("invoice.pdf");
    testing::PdfWriter writer;
    writer.addTextPage({"Rechnung 2026-07-14", "Swisscom", "CHF 79.90"});
    writer.write(file);
    return file;
}

bool isReddish(QColor color) {
    return color.red() > 180 && color.blue() < 90;
}
bool isBluish(QColor color) {
    return color.blue() > 180 && color.red() < 90;
}

struct Previewer {
    Previewer() : scope(std::make_shared<RecordingFolderScope>()), quickLook(scope) {}

    // Shows and waits until the look for the file is over; true when it reached the window.
    bool show(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder) {
        QSignalSpy spy(&quickLook, &QuickLook::settled);
        quickLook.show(file, folder);
        if (!spy.wait(20000)) {
            ADD_FAILURE() << "the preview never settled";
            return false;
        }
        return spy.takeFirst().at(0).toBool();
    }

    std::shared_ptr<RecordingFolderScope> scope;
    QuickLook quickLook;
};

TEST(QuickLook, ShowsAnExifRotatedPhotoUpright) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    ASSERT_TRUE(previewer.show(writeRotatedPhoto(folder), std::filesystem::path(folder.path())));
    const QImage shown = previewer.quickLook.panel()->shownImage();
    ASSERT_EQ(shown.size(), QSize(40, 80));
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
    const auto content = PreviewContent::load(file);
    ASSERT_TRUE(std::holds_alternative<PreviewContent::Picture>(content.body));
    const QSize size = std::get<PreviewContent::Picture>(content.body).image.size();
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
    for (int y = 0; y < page.height(); y += 4) {
        for (int x = 0; x < page.width(); x += 4) {
            (qGray(page.pixel(x, y)) < 100 ? dark : light)++;
        }
    }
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
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Zeile eins\nZeile zwei – äöü\n"));

    const auto archive = folder.write("data.bin", std::string("\x00\x01\x02\xff\xfe binary", 13));
    std::vector<QUrl> opened;
    previewer.quickLook.panel()->setOpener([&](const QUrl& url) { opened.push_back(url); });
    previewer.quickLook.setLanguage("de");
    ASSERT_TRUE(previewer.show(archive, std::nullopt));
    auto* name = previewer.quickLook.panel()->findChild<QLabel*>("preview-name");
    auto* open = previewer.quickLook.panel()->findChild<QPushButton*>("preview-open");
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "data.bin");
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(open->text(), "Öffnen");
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(archive)));
}

TEST(QuickLook, OpenHandsOverTheSameFileWhenItsNameIsNotUtf8) {
    testing::TemporaryFolder folder;
    Previewer previewer;
    // Latin-1 "é": a name no UTF-16 string can carry back to the same bytes.
    const auto file = folder.write("Re\xe7u \xe9t\xe9.bin", std::string("\x00\x01 binary", 9));
    ASSERT_TRUE(previewer.show(file, std::nullopt));
    std::vector<QUrl> opened;
    previewer.quickLook.panel()->setOpener([&](const QUrl& url) { opened.push_back(url); });
    QTest::mouseClick(previewer.quickLook.panel()->findChild<QPushButton*>("preview-open"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    const QByteArray encoded = opened[0].toEncoded();
    EXPECT_TRUE(encoded.endsWith("/Re%E7u%20%E9t%E9.bin")) << encoded.toStdString();
    EXPECT_EQ(QByteArray::fromPercentEncoding(encoded.mid(7)).toStdString(), file);
}

TEST(QuickLook, UnreadableContentFallsBackToTheName) {
    testing::TemporaryFolder folder;
    // Claims to be a picture and a PDF by name, holds neither.
    for (const auto name : {"broken.jpg", "broken.pdf"}) {
        SCOPED_TRACE(name);
        const auto content = PreviewContent::load(folder.write(name, "not really"));
        EXPECT_TRUE(std::holds_alternative<PreviewContent::Other>(content.body));
        EXPECT_EQ(content.displayName, QString::fromUtf8(name));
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
    auto& events = previewer.scope->events;

    ASSERT_TRUE(previewer.show(first, a));
    ASSERT_TRUE(previewer.show(second, a));
    EXPECT_EQ(events,
              (std::vector<std::string>{"start " + a.string(), "stop " + a.string(), "start " + a.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), a);
    EXPECT_EQ(previewer.quickLook.source().numberOfPreviewItems(), 1);
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(0), std::filesystem::path(second));
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(-1), std::nullopt);
    EXPECT_EQ(previewer.quickLook.source().previewItemAt(1), std::nullopt);

    // A missing file: the access still moves to the new folder, and the window keeps what it showed.
    events.clear();
    EXPECT_FALSE(previewer.show(folder.file("b/gone.txt"), b));
    EXPECT_EQ(events, (std::vector<std::string>{"stop " + a.string(), "start " + b.string()}));
    EXPECT_EQ(previewer.quickLook.scoped(), b);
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));

    Previewer previewer;
    ASSERT_TRUE(previewer.show(notes, std::nullopt));
    PreviewPanel* panel = previewer.quickLook.panel();
    ASSERT_TRUE(panel && panel->isVisible());
    const QPoint offset = panel->frameGeometry().center() - asking.frameGeometry().center();
    // Within the window frame's width: the frame is known only once the window is shown.
    EXPECT_LE(offset.manhattanLength(), 8)
        << "preview " << panel->frameGeometry().x() << "," << panel->frameGeometry().y() << " "
        << panel->frameGeometry().width() << "x" << panel->frameGeometry().height() << ", asking "
        << asking.frameGeometry().x() << "," << asking.frameGeometry().y() << " "
        << asking.frameGeometry().width() << "x" << asking.frameGeometry().height();

    panel->move(10, 10);
    ASSERT_TRUE(previewer.show(other, std::nullopt));
    EXPECT_EQ(panel->pos(), QPoint(10, 10));

    ASSERT_TRUE(previewer.show(notes, std::nullopt));
    auto* text = panel->findChild<QPlainTextEdit*>("preview-text");
    ASSERT_TRUE(text && text->isVisible());
    QApplication::setActiveWindow(panel);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST(QuickLook, Screenshots) {
    testing::TemporaryFolder folder;
    const auto photo = writeRotatedPhoto(folder);
    const auto pdf = writePdf(folder);
    const auto notes = folder.write("notes.txt", "Rechnung Swisscom\nCHF 79.90\n");
    const auto other = folder.write("archive.zip", std::string("PK\x03\x04", 4));
    const auto shots = testing::screenshotFolder();
    for (const std::string language : {"en", "fr", "de"}) {
        Previewer previewer;
        previewer.quickLook.setLanguage(language);
        const std::pair<std::string, std::filesystem::path> files[] = {
            {"photo", photo}, {"pdf", pdf}, {"text", notes}, {"other", other}};
        for (const auto& [kind, file] : files) {
            ASSERT_TRUE(previewer.show(file, std::nullopt));
            PreviewPanel* panel = previewer.quickLook.panel();
            panel->resize(480, 360);
            QApplication::processEvents();
            const auto path = shots / ("preview-" + kind + "-" + language + ".png");
            EXPECT_TRUE(panel->grab().save(QString::fromStdString(path.string())));
        }
    }
}

} // namespace
} // namespace orrinel
