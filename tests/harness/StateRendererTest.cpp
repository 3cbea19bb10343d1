#include "harness/StateRenderer.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    return out;
}

WatchedFolder downloads() {
    WatchedFolder folder;
    folder.name = "Downloads";
    folder.renamesExistingFiles = true;
    return folder;
}

TEST(StateRenderer, LabelledLinesPadToSixteenCharactersCountedAsPeopleSeeThem) {
    EXPECT_EQ(StateRenderer::line("Downloads", "watching"), "  Downloads       watching");
    EXPECT_EQ(StateRenderer::line("E\u0301te\u0301", "x"), "  E\u0301te\u0301" + std::string(13, ' ') + "x");
    EXPECT_EQ(StateRenderer::line("Sixteen chars ok", "x"), "  Sixteen chars ok x");
    EXPECT_EQ(StateRenderer::line("", "value"), std::string(18, ' ') + "value");
}

TEST(StateRenderer, AWholeDumpOfAPausedRunWithoutFolders) {
    AppSnapshot snapshot;
    snapshot.scenario = "test";
    snapshot.summary = "A summary.";
    snapshot.language = "en";
    snapshot.settings.isPaused = true;
    snapshot.conditions.isPaused = true;
    snapshot.plans = {RenamePlan{"a.pdf", FileKind::pdf, RenameDecision::rename("b.pdf"), std::nullopt, 0.5}};
    snapshot.queued = 1;
    const std::string expected =
        "scenario  test\n"
        "          A summary.\n"
        "\n"
        "\u2500\u2500 settings\n"
        "  template        {sender} {title}\n"
        "  receipts        {sender} {title} {date} {subject} {amount}\n"
        "  photos          {original} {title}\n"
        "  instruction     (none)\n"
        "  dates           isoDayLast \u2192 2026-07-14\n"
        "  floor           balanced\n"
        "  history         100\n"
        "  power           mains, renamesOnBatteryToo=true\n"
        "  thermal         nominal\n"
        "  language        en\n"
        "\n"
        "\u2500\u2500 banners\n"
        "  model           A local language model is ready. Orrinel reads files on this computer.\n"
        "  paused          Paused \u2014 new files are not being renamed.\n"
        "                  1 file is waiting.\n"
        "\n"
        "\u2500\u2500 folders (0)\n"
        "                  No folders yet.\n"
        "\n"
        "\u2500\u2500 history (0)\n"
        "                  Nothing renamed yet.\n"
        "\n"
        "\u2500\u2500 menu bar\n"
        "  state           paused\n"
        "  status          1 renamed, 0 left alone\n"
        "  tumbit          visible\n";
    EXPECT_EQ(StateRenderer::render(snapshot), expected);
}

TEST(StateRenderer, BannersFollowAvailabilityReadinessAndLanguage) {
    AppSnapshot snapshot;
    snapshot.language = "fr";
    snapshot.availability = ModelAvailability::appleIntelligenceOff;
    snapshot.conditions.thermal = ThermalState::critical;
    snapshot.queued = 3;
    auto banners = StateRenderer::bannersSection(snapshot);
    ASSERT_EQ(banners.size(), 7u);
    EXPECT_EQ(banners[1], StateRenderer::line("model", "Aucun serveur de modèles local trouvé."));
    EXPECT_EQ(banners[3], std::string(18, ' ') + "button: none");
    EXPECT_EQ(
        banners[4],
        StateRenderer::line("thermal", "Le renommage est en pause le temps que cet ordinateur refroidisse."));
    EXPECT_EQ(banners[6], std::string(18, ' ') + "3 fichiers en attente. (critical)");

    snapshot.language = "de-CH";
    snapshot.availability = ModelAvailability::notReady;
    snapshot.conditions = WorkConditions{.power = PowerState::battery, .renamesOnBatteryToo = false};
    snapshot.queued = 0;
    banners = StateRenderer::bannersSection(snapshot);
    ASSERT_EQ(banners.size(), 7u);
    EXPECT_EQ(banners[3], std::string(18, ' ') + "button: none");
    EXPECT_EQ(banners[4],
              StateRenderer::line("power", "Renaming is paused while this computer is on battery."));
    EXPECT_EQ(banners[6], std::string(18, ' ') + "0 files are waiting.");
}

TEST(StateRenderer, DecisionsAndHistoryLineUpAtFortyFourCharacters) {
    AppSnapshot snapshot;
    snapshot.language = "en";
    WatchedFolder paused = downloads();
    paused.name = "A folder name that is long";
    paused.isEnabled = false;
    paused.renamesExistingFiles = false;
    paused.templateOverride = "";
    snapshot.folders = {downloads(), paused};
    const std::string longName(44, 'n');
    snapshot.plans = {
        RenamePlan{"scan.pdf", FileKind::pdf, RenameDecision::rename("Swisscom Rechnung.pdf"),
                   NamingBasis::model, 0.347},
        RenamePlan{longName, FileKind::pdf, RenameDecision::rename("x.pdf"), std::nullopt, 1},
        RenamePlan{"~$a.docx", FileKind::other, RenameDecision::leaveAlone(SkipReason::stillWriting),
                   std::nullopt, 0},
    };
    const auto folders = StateRenderer::foldersSection(snapshot);
    EXPECT_EQ(folders, (std::vector<std::string>{
                           "\u2500\u2500 folders (2)",
                           "  Downloads       watching",
                           std::string(18, ' ') + "existing files: renamed",
                           "  A folder name that is long Paused",
                           std::string(18, ' ') + "existing files: left alone",
                           std::string(18, ' ') + "template: ",
                           "",
                           "\u2500\u2500 decisions (3)",
                           "scan.pdf" + std::string(36, ' ') + "\u2192 Swisscom Rechnung.pdf  [model 0.35]",
                           longName + " \u2192 x.pdf  [- 1.00]",
                           "~$a.docx" + std::string(36, ' ') + "\u00b7 stillWriting",
                       }));

    JournalEntry entry;
    entry.originalName = "scan.pdf";
    entry.newName = "Swisscom Rechnung.pdf";
    entry.kind = FileKind::pdf;
    entry.basis = NamingBasis::metadata;
    entry.confidence = 0.9;
    snapshot.journal = RenameJournal(HistoryLimit::hundred, {entry});
    EXPECT_EQ(StateRenderer::historySection(snapshot),
              (std::vector<std::string>{"\u2500\u2500 history (1)",
                                        "scan.pdf" + std::string(36, ' ') + "\u2192 Swisscom Rechnung.pdf",
                                        std::string(44, ' ') + "  [pdf metadata 0.90 undoable]"}));
    snapshot.journal.limit = HistoryLimit::none;
    EXPECT_EQ(
        StateRenderer::historySection(snapshot)[1],
        std::string(18, ' ') +
            "History is switched off, so nothing can be undone. You can switch it back on in Settings.");
    EXPECT_EQ(lines(StateRenderer::render(snapshot)).back(), "  tumbit          visible");
    EXPECT_EQ(StateRenderer::menuBarSection(snapshot)[2], "  status          2 renamed, 1 left alone");
}

} // namespace
} // namespace orrinel
