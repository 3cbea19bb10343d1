#include "harness/Scenario.h"

#include "core/foundation/Text.h"
#include "core/naming/SceneLabels.h"

namespace orrinel {
namespace {

using File = Scenario::SeededFile;
using Response = CaptionFixture::Response;

ProposedFieldValues answer(std::string title, std::string sender, std::string subject, std::string amount,
                           std::string date) {
    return {std::move(title), std::move(sender), std::move(subject), std::move(amount), std::move(date)};
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::vector<Scenario::Definition> makeTable() {
    const Date now = Scenario::now();
    const Date eightDaysBefore = now.adding(-8 * 86400.0);

    std::vector<Scenario::Definition> table;
    table.push_back({
        .name = "ordinary-downloads",
        .summary = "An invoice, a screenshot and a photo, all named from their content.",
        .files =
            {
                File{.name = "Scan_20260714_0031.pdf",
                     .text = "Swisscom (Schweiz) AG\nRechnung Nr. 4471-2026-07\nRechnungsdatum: 14.07.2026\n"
                             "Total inkl. MWST: CHF 79.90",
                     .metadata = {{MetadataKey::producer, "Quartz PDFContext"}},
                     .capturedAt = now,
                     .contents = "invoice bytes",
                     .modelAnswer = answer("Rechnung", "Swisscom", "", "79.90", "2026-07-14")},
                File{.name = "Screenshot 2026-07-14 at 09.12.03.png",
                     .text = "Build failed: the compile command failed with a nonzero exit code",
                     .contents = "screenshot bytes",
                     .modelAnswer = answer("Build failed", "", "error", "", "")},
                File{.name = "IMG_2291.jpg",
                     .text = "COOP Supermarkt Bern\nTotal CHF 23.40\n06.07.2026",
                     .metadata = {{MetadataKey::cameraModel, "iPhone 17 Pro"}},
                     .capturedAt = eightDaysBefore,
                     .contents = "photo bytes",
                     .modelAnswer = answer("Coop Quittung", "Coop", "", "23.40", "")},
            },
    });
    table.push_back({
        .name = "nothing-to-go-on",
        .summary =
            "A photo with no text and no metadata \u2014 left alone rather than named from its own filename.",
        .files = {File{.name = "IMG_4471.jpg",
                       .contents = "photo bytes",
                       .modelAnswer = answer("IMG_4471.jpg", "", "", "", "")}},
        .floor = ConfidenceFloor::eager,
    });
    table.push_back({
        .name = "apple-intelligence-off",
        .summary = "No model at all: a PDF with real metadata is still named; a photo with only a capture "
                   "date is not.",
        .files =
            {
                File{.name = "Scan_20260714_0031.pdf",
                     .metadata = {{MetadataKey::title, "Rechnung Juli 2026"},
                                  {MetadataKey::author, "Swisscom"}},
                     .capturedAt = now,
                     .contents = "invoice bytes"},
                File{.name = "IMG_2291.jpg",
                     .metadata = {{MetadataKey::cameraModel, "iPhone 17 Pro"}},
                     .capturedAt = eightDaysBefore,
                     .contents = "photo bytes"},
            },
        .availability = ModelAvailability::appleIntelligenceOff,
    });
    table.push_back({
        .name = "still-writing",
        .summary =
            "Partial downloads, a zero-byte file and an iCloud placeholder \u2014 none of them touched.",
        .files =
            {
                File{.name = "movie.mp4.crdownload", .size = 4000000, .contents = "partial"},
                File{.name = "Rechnung.pdf", .isDownloading = true, .contents = "partial"},
                File{.name = "empty.pdf", .size = 0, .contents = ""},
                File{.name = "Bericht.pdf", .isUbiquitousPlaceholder = true, .contents = ""},
                File{.name = "~$Quartal.docx", .contents = "lock"},
            },
    });
    table.push_back({
        .name = "collisions",
        .summary = "Two files wanting one name, and a case-only rename that collides with itself.",
        .files =
            {
                File{.name = "scan1.pdf",
                     .text = "Swisscom Rechnung",
                     .capturedAt = now,
                     .contents = "one",
                     .modelAnswer = answer("Rechnung", "", "", "", "2026-07-14")},
                File{.name = "scan2.pdf",
                     .text = "Swisscom Rechnung",
                     .capturedAt = now,
                     .contents = "two",
                     .modelAnswer = answer("Rechnung", "", "", "", "2026-07-14")},
                File{.name = "quittung coop.pdf",
                     .text = "Quittung Coop",
                     .contents = "three",
                     .modelAnswer = answer("Quittung Coop", "", "", "", "")},
            },
    });
    const File swisscomInvoice{.name = "Scan_20260714_0031.pdf",
                               .text = "Swisscom Rechnung",
                               .contents = "invoice bytes",
                               .modelAnswer = answer("Rechnung", "Swisscom", "", "", "")};
    table.push_back({
        .name = "on-battery",
        .summary = "Work waits for mains power rather than being dropped.",
        .files = {swisscomInvoice},
        .conditions = {.power = PowerState::battery, .renamesOnBatteryToo = false},
    });
    const File forest{.name = "IMG_0102.png",
                      .capturedAt = now,
                      .contents = "photo bytes",
                      .sceneLabels = {"forest", "fire"},
                      .faceCount = 0};
    const File people{.name = "IMG_9172.png",
                      .capturedAt = now,
                      .contents = "photo bytes",
                      .sceneLabels = {"people", "cabinet"},
                      .faceCount = 2};
    table.push_back({
        .name = "photographs",
        .summary = "A photograph is named from what Vision saw, or kept as it is.",
        .files = {forest, people},
    });
    File describedForest = forest;
    describedForest.caption = Response::caption("A little boy making a fire in the woods.");
    File describedPeople = people;
    describedPeople.caption = Response::timedOut();
    table.push_back({
        .name = "photographs-described",
        .summary = "The downloaded model captions a photograph; when it fails, scene labels hold.",
        .files = {describedForest, describedPeople,
                  File{.name = "Screenshot 2026-07-14 at 09.12.03.png",
                       .text = "Quarterly overview Q1 Q2 Q3 Q4",
                       .contents = "screenshot bytes",
                       .caption = Response::caption("A colorful bar chart.")}},
        .describesPhotos = true,
    });
    table.push_back({
        .name = "too-hot",
        .summary = "A hot machine stops even on mains, and says so without offering a fix.",
        .files = {swisscomInvoice},
        .conditions = {.thermal = ThermalState::serious},
    });
    File datedInvoice = swisscomInvoice;
    datedInvoice.capturedAt = now;
    table.push_back({
        .name = "history-off",
        .summary = "History switched off: files are still renamed, and undo is plainly unavailable.",
        .files = {datedInvoice},
        .historyLimit = HistoryLimit::none,
    });
    table.push_back({
        .name = "hostile-names",
        .summary = "Proposals containing separators, control characters and 300 characters of nonsense.",
        .files =
            {
                File{.name = "a.pdf",
                     .text = "Swisscom Rechnung Juli",
                     .contents = "one",
                     .modelAnswer = answer("Rechnung/Swisscom", "", "", "", "")},
                File{.name = "b.pdf",
                     .text = "Swisscom Kontoauszug Juni",
                     .contents = "two",
                     .modelAnswer = answer("Konto:auszug\u0007 Juni", "", "", "", "")},
                File{.name = "c.pdf",
                     .text = "Swisscom Mahnung offen",
                     .contents = "three",
                     .modelAnswer = answer(".Mahnung offen...   ", "", "", "", "")},
                File{.name = "d.pdf",
                     .text = "Z\u00fcrich Versicherung Police achtundachtzig",
                     .contents = "four",
                     .modelAnswer = answer("Zu\u0308rich Versicherung Police", "", "", "", "")},
                File{.name = "e.pdf",
                     .text = "Swisscom " + repeated("Rechnung ", 40),
                     .contents = "five",
                     .modelAnswer = answer(repeated("Rechnung ", 40), "", "", "", "")},
            },
        .floor = ConfidenceFloor::eager,
    });
    table.push_back({
        .name = "paused",
        .summary = "The user pressed Pause. Files wait; not one of them is renamed.",
        .files = {swisscomInvoice, File{.name = "Screenshot 2026-07-14 at 09.12.03.png",
                                        .text = "Build failed",
                                        .contents = "screenshot bytes",
                                        .modelAnswer = answer("Build failed", "", "", "", "")}},
        .conditions = {.isPaused = true},
    });
    return table;
}

} // namespace

ExtractedContent Scenario::SeededFile::extractedContent() const {
    ExtractedContent content;
    content.sourceFilename = name;
    content.text = text;
    content.metadata = metadata;
    content.capturedAt = capturedAt;
    content.sceneLabels = sceneLabels;
    if (faceCount) {
        content.faceCount = static_cast<int>(*faceCount);
    }
    return content;
}

NamingRequest Scenario::SeededFile::namingRequest(std::string_view templateText,
                                                  std::string_view instruction) const {
    return NamingRequest::fromContent(kind(), extractedContent(), templateText, instruction);
}

Date Scenario::now() {
    static const Date date = *makeDate(2026, 7, 14, 8, 0, 0, timeZoneId());
    return date;
}

std::string Scenario::timeZoneId() {
    return "UTC";
}

Uuid Scenario::folderID() {
    static const Uuid id = *Uuid::parse("00000000-0000-0000-0000-0000000000F1");
    return id;
}

std::filesystem::path Scenario::folderURL() {
    static const std::filesystem::path url = "/Watched/Downloads";
    return url;
}

WatchedFolder Scenario::folder() {
    WatchedFolder folder;
    folder.id = folderID();
    folder.name = folderURL().filename().string();
    folder.displayPath = folderURL().string();
    folder.isEnabled = true;
    folder.renamesExistingFiles = true;
    folder.addedAt = now();
    return folder;
}

std::vector<Scenario::Definition> Scenario::all() {
    static const std::vector<Definition> table = makeTable();
    return table;
}

std::vector<std::string> Scenario::names() {
    std::vector<std::string> names;
    for (const Definition& definition : all()) {
        names.push_back(definition.name);
    }
    return names;
}

std::optional<Scenario::Definition> Scenario::named(std::string_view name) {
    for (Definition& definition : all()) {
        if (definition.name == name) {
            return std::move(definition);
        }
    }
    return std::nullopt;
}

FixtureExtractor Scenario::extractor(const std::vector<SeededFile>& files) {
    FixtureExtractor::Contents table;
    FixtureExtractor::Failures failures;
    for (const SeededFile& file : files) {
        if (file.extractionFailure) {
            failures.insert_or_assign(text::nfc(file.name), *file.extractionFailure);
        } else {
            table.insert_or_assign(text::nfc(file.name), file.extractedContent());
        }
    }
    return FixtureExtractor(table, failures);
}

} // namespace orrinel
