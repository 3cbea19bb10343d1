#include "core/naming/RenamePlanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orrinel {
namespace {

using Values = RawProposal::Values;
using Repair = ValidatedName::Repair;

NameTemplate parsed(std::string_view text) {
    auto result = NameTemplate::parse(text);
    EXPECT_TRUE(result) << text;
    return *result;
}

RawProposal answer(Values values, double confidence) {
    return RawProposal(std::move(values), confidence, NamingBasis::model);
}

RawProposal caption(std::string title) {
    return RawProposal({{NameToken::title, std::move(title)}}, 0.7, NamingBasis::vlm);
}

// One file as the engine hands it over: what extraction found, the model's answer and caption, the folder.
struct FileCase {
    const char* name;
    FileKind kind;
    ExtractedContent content;
    std::optional<RawProposal> answer = std::nullopt;
    std::optional<RawProposal> caption = std::nullopt;
    ConfidenceFloor floor = ConfidenceFloor::balanced;
    std::string generalTemplate = "{sender} {title}";
    std::set<std::string> existing = {};
    DateStyle dateStyle = DateStyle::isoDayLast;

    // What the plan must say.
    RenameDecision decision = RenameDecision::leaveAlone(SkipReason::noProposal);
    std::optional<NamingBasis> basis = std::nullopt;
    double confidence = 0;
    std::vector<Repair> repairs = {};
};

ExtractedContent file(std::string name, std::optional<std::string> text = std::nullopt) {
    ExtractedContent content;
    content.sourceFilename = std::move(name);
    content.text = std::move(text);
    return content;
}

ExtractedContent picture(std::string name, std::vector<std::string> labels, std::optional<int> faces,
                         std::optional<std::string> text = std::nullopt) {
    ExtractedContent content = file(std::move(name), std::move(text));
    content.sceneLabels = std::move(labels);
    content.faceCount = faces;
    return content;
}

ExtractedContent withMetadata(ExtractedContent content, MetadataMap metadata) {
    content.metadata = std::move(metadata);
    return content;
}

void checkPlans(const std::vector<FileCase>& cases) {
    const RenamePlanner planner{MetadataNamer("UTC")};
    const NameTemplate receipt = parsed("{sender} {title} {date} {subject} {amount}");
    const NameTemplate photo = parsed("{original} {title}");
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> existing(c.existing.begin(), c.existing.end());
        existing.push_back(c.content.sourceFilename);
        const RenamePlan plan = planner.plan({
            .kind = c.kind,
            .content = c.content,
            .proposal = c.answer,
            .captionProposal = c.caption,
            .generalTemplate = parsed(c.generalTemplate),
            .receiptTemplate = receipt,
            .photoTemplate = photo,
            .floor = c.floor,
            .dateStyle = c.dateStyle,
            .existingNames = existing,
        });
        EXPECT_EQ(plan.currentName, c.content.sourceFilename);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.decision, c.decision)
            << "new name: " << plan.newName().value_or("none")
            << ", reason: " << (plan.skipReason() ? plan.skipReason()->rawValue() : "none");
        EXPECT_EQ(plan.basis, c.basis);
        EXPECT_NEAR(plan.confidence, c.confidence, 1e-9);
        EXPECT_EQ(plan.repairs, c.repairs);
    }
}

RenameDecision renameTo(std::string name) {
    return RenameDecision::rename(std::move(name));
}

RenameDecision leave(SkipReason reason) {
    return RenameDecision::leaveAlone(reason);
}

const std::string swisscomText =
    "Swisscom (Schweiz) AG\nRechnung Juli\nDatum: 14.07.2026\nMobile Abo\nTotal CHF 79.90";

TEST(RenamePlannerPlan, DocumentsFromModelAnswers) {
    checkPlans({
        {.name = "an invoice takes the receipt template",
         .kind = FileKind::pdf,
         .content = file("scan_0031.pdf", swisscomText),
         .answer = answer({{NameToken::title, "Rechnung Juli"},
                           {NameToken::sender, "Swisscom (Schweiz) AG"},
                           {NameToken::subject, "Mobile Abo"},
                           {NameToken::amount, "79.90"},
                           {NameToken::date, "2026-07-14"}},
                          0.95),
         .decision = renameTo("Swisscom (Schweiz) Rechnung Juli 2026-07-14 Mobile Abo 79.90.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.95},
        {.name = "the date in the user's style",
         .kind = FileKind::pdf,
         .content = file("scan.pdf", "Offer of 14 July 2026"),
         .answer = answer({{NameToken::title, "Offer"}, {NameToken::date, "2026-07-14"}}, 0.9),
         .generalTemplate = "{date} {title}",
         .dateStyle = DateStyle::dotted,
         .decision = renameTo("14.07.2026 Offer.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "the sender said once",
         .kind = FileKind::pdf,
         .content = file("scan.pdf", "ACME Invoice 2024"),
         .answer = answer({{NameToken::sender, "ACME"}, {NameToken::title, "ACME Invoice 2024"}}, 0.9),
         .decision = renameTo("ACME Invoice 2024.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "a title that is only the sender's legal name goes",
         .kind = FileKind::pdf,
         .content = file("scan.pdf", "ACME GmbH"),
         .answer = answer({{NameToken::sender, "ACME"}, {NameToken::title, "ACME GmbH"}}, 0.9),
         .decision = renameTo("ACME.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.8},
        {.name = "a sender glued to a longer word stays in the title",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "Coop"}, {NameToken::title, "Cooperative newsletter"}}, 0.9),
         .decision = renameTo("Coop Cooperative newsletter.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "and so does a sender glued to a bank's name",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "Post"}, {NameToken::title, "Postfinance statement"}}, 0.9),
         .decision = renameTo("Post Postfinance statement.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "a sender joined to the title by a hyphen is stripped",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "Coop"}, {NameToken::title, "Coop-Quittung Juli"}}, 0.9),
         .decision = renameTo("Coop Quittung Juli.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "the sender matched without case and accents",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "Müller"}, {NameToken::title, "MULLER: Offerte"}}, 0.9),
         .decision = renameTo("Müller Offerte.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "the subject stands in for a missing title",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::subject, "Contract renewal"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = renameTo("Contract renewal.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "a repeated word is written once, a lone hyphen is no word",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::title, "Invoice - invoice - 2024"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = renameTo("Invoice - 2024.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "a new word is no reason to keep the old name",
         .kind = FileKind::pdf,
         .content = file("Invoice ACME 2024.pdf"),
         .answer = answer({{NameToken::sender, "ACME"}, {NameToken::title, "Invoice 2024 March"}}, 0.9),
         .decision = renameTo("ACME Invoice 2024 March.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
    });
}

TEST(RenamePlannerPlan, KeepsMeaningfulWordsOfTheOldName) {
    checkPlans({
        {.name = "holiday words stay",
         .kind = FileKind::image,
         .content = file("Holiday Tuscany.jpg"),
         .answer = answer({{NameToken::title, "Beach"}}, 0.9),
         .decision = renameTo("Beach Holiday Tuscany.jpg"),
         .basis = NamingBasis::model,
         .confidence = 0.8},
        {.name = "camera numbers do not",
         .kind = FileKind::image,
         .content = file("IMG_2041.jpg"),
         .answer = answer({{NameToken::title, "Beach"}}, 0.9),
         .decision = renameTo("Beach.jpg"),
         .basis = NamingBasis::model,
         .confidence = 0.8},
        {.name = "an old name that names a file type is not kept",
         .kind = FileKind::pdf,
         .content = file("scan pdf 12.pdf"),
         .answer = answer({{NameToken::title, "Lease"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = renameTo("Lease.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "a stem of exactly 32 characters is kept",
         .kind = FileKind::pdf,
         .content = file("Garden association meeting notes.pdf"),
         .answer = answer({{NameToken::title, "Lease"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = renameTo("Lease Garden association meeting notes.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "one longer than 32 characters is not",
         .kind = FileKind::pdf,
         .content = file("Garden association meeting minutes.pdf"),
         .answer = answer({{NameToken::title, "Lease"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = renameTo("Lease.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
    });
}

TEST(RenamePlannerPlan, PhotographsAreNamedFromWhatTheyShow) {
    checkPlans({
        {.name = "scene labels, the model's answer unused",
         .kind = FileKind::image,
         .content = picture("IMG_2041.jpg", {"beach"}, 2),
         .answer = answer({{NameToken::title, "Sunny day"}}, 0.95),
         .decision = renameTo("IMG_2041 people beach.jpg"),
         .basis = NamingBasis::scene,
         .confidence = 0.7},
        {.name = "a caption before scene labels",
         .kind = FileKind::image,
         .content = picture("IMG_2041.jpg", {"beach"}, 2),
         .answer = answer({{NameToken::title, "Sunny day"}}, 0.95),
         .caption = caption("dog on the beach"),
         .decision = renameTo("IMG_2041 dog on the beach.jpg"),
         .basis = NamingBasis::vlm,
         .confidence = 0.7},
        {.name = "39 characters of text still make a photograph",
         .kind = FileKind::image,
         .content = picture("IMG_2041.jpg", {"beach"}, std::nullopt, "  " + std::string(39, 'x') + "\n"),
         .answer = answer({{NameToken::title, "Sunny day"}}, 0.95),
         .decision = renameTo("IMG_2041 beach.jpg"),
         .basis = NamingBasis::scene,
         .confidence = 0.7},
        {.name = "40 characters make a document of it",
         .kind = FileKind::image,
         .content = picture("IMG_2041.jpg", {"beach"}, std::nullopt, std::string(40, 'x')),
         .answer = answer({{NameToken::title, "Sunny day"}}, 0.95),
         .decision = renameTo("Sunny day.jpg"),
         .basis = NamingBasis::model,
         .confidence = 0.85},
    });
}

TEST(RenamePlannerPlan, ScreenshotsWeighTheirProposalAgainstACaption) {
    const ExtractedContent shot = file("Screenshot 2026-07-14 at 10.22.31.png");
    const Values crash = {{NameToken::title, "Xcode crash dialog"}, {NameToken::subject, "error"}};
    const std::string captioned = "Screenshot 2026-07-14 at 10.22.31 error dialog on a dark desktop.png";
    const ExtractedContent described = withMetadata(
        file("Bildschirmfoto.png"), {{MetadataKey::title, "Build log"}, {MetadataKey::subject, "CI"}});
    checkPlans({
        {.name = "cautious keeps 0.86",
         .kind = FileKind::screenshot,
         .content = shot,
         .answer = answer(crash, 0.86),
         .caption = caption("error dialog on a dark desktop"),
         .floor = ConfidenceFloor::cautious,
         .generalTemplate = "{title}",
         .decision = renameTo("Xcode crash dialog.png"),
         .basis = NamingBasis::model,
         .confidence = 0.86},
        {.name = "cautious replaces 0.85, which lies below 0.8 + 0.05",
         .kind = FileKind::screenshot,
         .content = shot,
         .answer = answer(crash, 0.85),
         .caption = caption("error dialog on a dark desktop"),
         .floor = ConfidenceFloor::cautious,
         .generalTemplate = "{title}",
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::vlm,
         .confidence = 0.7},
        {.name = "balanced keeps exactly 0.65",
         .kind = FileKind::screenshot,
         .content = shot,
         .answer = answer(crash, 0.65),
         .caption = caption("error dialog on a dark desktop"),
         .generalTemplate = "{title}",
         .decision = renameTo("Xcode crash dialog.png"),
         .basis = NamingBasis::model,
         .confidence = 0.65},
        {.name = "balanced replaces 0.64 and takes the photo template",
         .kind = FileKind::screenshot,
         .content = shot,
         .answer = answer(crash, 0.64),
         .caption = caption("error dialog on a dark desktop"),
         .generalTemplate = "{title}",
         .decision = renameTo(captioned),
         .basis = NamingBasis::vlm,
         .confidence = 0.7},
        {.name = "a blank answer is judged by the metadata that replaces it",
         .kind = FileKind::screenshot,
         .content = described,
         .answer = answer({{NameToken::title, "  "}}, 0.9),
         .caption = caption("terminal window"),
         .generalTemplate = "{title}",
         .decision = renameTo("Bildschirmfoto terminal window.png"),
         .basis = NamingBasis::vlm,
         .confidence = 0.7},
        {.name = "which keeps its place when the user is eager",
         .kind = FileKind::screenshot,
         .content = described,
         .answer = answer({{NameToken::title, "  "}}, 0.9),
         .caption = caption("terminal window"),
         .floor = ConfidenceFloor::eager,
         .generalTemplate = "{title}",
         .decision = renameTo("Build log Bildschirmfoto.png"),
         .basis = NamingBasis::metadata,
         .confidence = 0.5},
        {.name = "a caption is ignored for documents",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::title, "Lease"}}, 0.3),
         .caption = caption("a page of text"),
         .generalTemplate = "{title}",
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::model,
         .confidence = 0.3},
    });
}

TEST(RenamePlannerPlan, LeavesFilesAloneForAReason) {
    std::set<std::string> full = {"ACME Invoice.pdf"};
    for (int counter = 2; counter <= 50; ++counter) {
        full.insert("ACME Invoice " + std::to_string(counter) + ".pdf");
    }
    const Values acme = {{NameToken::sender, "ACME"}, {NameToken::title, "Invoice"}};
    checkPlans({
        {.name = "unsupported kind, whatever the proposals",
         .kind = FileKind::other,
         .content = file("archive.zip"),
         .answer = answer(acme, 0.95),
         .caption = caption("a box"),
         .decision = leave(SkipReason::unsupportedType)},
        {.name = "blank answer and nothing in the file",
         .kind = FileKind::pdf,
         .content = file("12.pdf"),
         .answer = answer({{NameToken::title, " \n"}}, 0.9),
         .decision = leave(SkipReason::noProposal)},
        {.name = "a blank answer falls back to the old name",
         .kind = FileKind::pdf,
         .content = file("Quarterly report final.pdf"),
         .answer = answer({{NameToken::title, ""}}, 0.9),
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::filename,
         .confidence = 0.05},
        {.name = "nothing left to render",
         .kind = FileKind::pdf,
         .content = file("12.pdf"),
         .answer = answer({{NameToken::amount, "12.00"}}, 0.9),
         .generalTemplate = "{amount}",
         .decision = leave(SkipReason::noProposal),
         .basis = NamingBasis::model},
        {.name = "a name the validator refuses",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::title, "7"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = leave(SkipReason::invalidProposal),
         .basis = NamingBasis::model},
        {.name = "the current name already holds the words",
         .kind = FileKind::pdf,
         .content = file("ACME Invoice.pdf"),
         .answer = answer(acme, 0.9),
         .generalTemplate = "{sender} - {title}",
         .decision = leave(SkipReason::alreadyNamed),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "the file already carries the repaired name",
         .kind = FileKind::pdf,
         .content = file("ACME- Invoice.pdf"),
         .answer = answer({{NameToken::title, "ACME: Invoice"}}, 0.9),
         .generalTemplate = "{title}",
         .decision = leave(SkipReason::alreadyNamed),
         .basis = NamingBasis::model,
         .confidence = 0.65,
         .repairs = {Repair::illegalCharacters}},
        {.name = "a taken name gets a number",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer(acme, 0.9),
         .existing = {"ACME Invoice.pdf"},
         .decision = renameTo("ACME Invoice 2.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "no free number left",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer(acme, 0.9),
         .existing = full,
         .decision = leave(SkipReason::collisionUnresolvable),
         .basis = NamingBasis::model,
         .confidence = 0.9},
        {.name = "exactly the floor renames",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer(acme, 0.6),
         .decision = renameTo("ACME Invoice.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.6},
        {.name = "just below it does not",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer(acme, 0.5999),
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::model,
         .confidence = 0.5999},
        {.name = "repairs cost confidence",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "ACME"}, {NameToken::title, "Invoice 1/2"}}, 0.9),
         .decision = renameTo("ACME Invoice 1-2.pdf"),
         .basis = NamingBasis::model,
         .confidence = 0.65,
         .repairs = {Repair::illegalCharacters}},
        {.name = "and a low score keeps its score and repairs",
         .kind = FileKind::pdf,
         .content = file("scan.pdf"),
         .answer = answer({{NameToken::sender, "ACME"}, {NameToken::title, "Invoice 1/2"}}, 0.8),
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::model,
         .confidence = 0.55,
         .repairs = {Repair::illegalCharacters}},
    });
}

// Without a model server a document is named from what it carries itself. A PDF with a title and an author
// but no date scores 0.55, below the default floor: it keeps its name unless "When to rename" is set to
// eager. The README tells users so; these cases hold it to that.
TEST(RenamePlannerPlan, WithoutAModelAPdfsOwnTitleAndAuthorNeedTheEagerFloor) {
    const ExtractedContent titled = withMetadata(
        file("scan.pdf"), {{MetadataKey::title, "Annual report"}, {MetadataKey::author, "Ada Kessling"}});
    ExtractedContent dated = titled;
    dated.capturedAt = Date::fromUnix(1784071800);
    checkPlans({
        {.name = "title and author under the default floor",
         .kind = FileKind::pdf,
         .content = titled,
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::metadata,
         .confidence = 0.55},
        {.name = "title and author under the eager floor",
         .kind = FileKind::pdf,
         .content = titled,
         .floor = ConfidenceFloor::eager,
         .decision = renameTo("Ada Kessling Annual report.pdf"),
         .basis = NamingBasis::metadata,
         .confidence = 0.55},
        {.name = "a creation date lifts it over the default floor",
         .kind = FileKind::pdf,
         .content = dated,
         .decision = renameTo("Ada Kessling Annual report.pdf"),
         .basis = NamingBasis::metadata,
         .confidence = 0.75},
        {.name = "but never over the cautious one",
         .kind = FileKind::pdf,
         .content = dated,
         .floor = ConfidenceFloor::cautious,
         .decision = leave(SkipReason::lowConfidence),
         .basis = NamingBasis::metadata,
         .confidence = 0.75},
    });
}

TEST(RenamePlannerPlan, SamePlansFromManyThreads) {
    const RenamePlanner planner{MetadataNamer("Europe/Zurich")};
    ExtractedContent content =
        file("Scan 2026-07-14 copy.pdf", "ACME AG\nRechnung 14. Juli 2026\nTotal 12.50");
    content.capturedAt = Date::fromUnix(1784071800);
    const RawProposal proposal = answer({{NameToken::sender, "ACME AG"},
                                         {NameToken::title, "Rechnung"},
                                         {NameToken::date, "14.07.2026"},
                                         {NameToken::amount, "12.5"}},
                                        0.9);
    const NameTemplate general = parsed("{date} {sender} {title} {amount}");
    const RenamePlanner::Input input{
        .kind = FileKind::pdf,
        .content = content,
        .proposal = proposal,
        .generalTemplate = general,
        .floor = ConfidenceFloor::balanced,
        .dateStyle = DateStyle::dotted,
    };
    auto planOnce = [&] { return planner.plan(input); };
    std::vector<RenamePlan> plans(8, planOnce());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                plans[i] = planOnce();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const RenamePlan& plan : plans) {
        EXPECT_EQ(plan.newName(), "14.07.2026 ACME Rechnung 12.50.pdf");
    }
}

TEST(RenamePlannerRules, PhotoAndWeakness) {
    ExtractedContent content = picture("a.jpg", {"beach"}, std::nullopt);
    EXPECT_TRUE(RenamePlanner::isPhoto(FileKind::image, content));
    EXPECT_FALSE(RenamePlanner::isPhoto(FileKind::screenshot, content));
    content.sceneLabels.clear();
    EXPECT_FALSE(RenamePlanner::isPhoto(FileKind::image, content));

    EXPECT_TRUE(RenamePlanner::isWeak(std::nullopt, ConfidenceFloor::eager));
    EXPECT_TRUE(RenamePlanner::isWeak(answer({{NameToken::title, " "}}, 1), ConfidenceFloor::eager));
    EXPECT_TRUE(RenamePlanner::isWeak(answer({{NameToken::title, "x"}}, 0.85), ConfidenceFloor::cautious));
    EXPECT_FALSE(RenamePlanner::isWeak(answer({{NameToken::title, "x"}}, 0.8500000000000001),
                                       ConfidenceFloor::cautious));
    EXPECT_FALSE(RenamePlanner::isWeak(answer({{NameToken::title, "x"}}, 0.45), ConfidenceFloor::eager));
    EXPECT_TRUE(RenamePlanner::isWeak(answer({{NameToken::title, "x"}}, 0.4499), ConfidenceFloor::eager));
}

TEST(RenamePlannerRules, MeaningfulWords) {
    struct Case {
        std::string word;
        bool meaningful;
    };
    const std::vector<Case> cases = {
        {"holiday", true},     {"img", false},      {"2041", false},    {"ab", false},
        {"scan", false},       {"scan2", false},    {"invoice", false}, {"2024budget", true},
        {"a1b2c3d4e5", false}, {"abc12345", false}, {"abcd1234", true}, {"ab1cd2ef", false},
        {"abc1234567", false}, {"tuscany", true},   {"x7k", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(RenamePlanner::isMeaningfulWord(c.word), c.meaningful);
    }
}

TEST(RenamePlannerRules, AlreadyNamed) {
    EXPECT_FALSE(RenamePlanner::isAlreadyNamed("ACME Invoice 2024 March.pdf", "Invoice ACME 2024.pdf"));
    EXPECT_TRUE(RenamePlanner::isAlreadyNamed("ACME - Invoice.pdf", "ACME Invoice.pdf"));
    EXPECT_TRUE(RenamePlanner::isAlreadyNamed("Müller - Offerte.pdf", "muller offerte.pdf"));
    EXPECT_FALSE(RenamePlanner::isAlreadyNamed("ACME Invoice.pdf", "ACME Invoice.pdf")); // not shorter
    EXPECT_FALSE(RenamePlanner::isAlreadyNamed("ACME.pdf", "--.pdf"));
    EXPECT_FALSE(RenamePlanner::isAlreadyNamed("Invoice.pdf", "ACME Invoice 2024.pdf"));
}

TEST(RenamePlannerRules, AppendOldStem) {
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "Holiday Tuscany.jpg"), "Beach Holiday Tuscany");
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "IMG_2041.jpg"), "Beach");
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "summer_trip_2026.jpg"), "Beach summer trip 2026");
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "scan pdf 12.jpg"), "Beach");
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "notes.txt.jpg"), "Beach");
    EXPECT_EQ(RenamePlanner::appendOldStem("Beach", "   .jpg"), "Beach");
    EXPECT_EQ(RenamePlanner::appendOldStem(" ", "Holiday.jpg"), " ");
    EXPECT_EQ(RenamePlanner::appendOldStem(std::string(65, 'b'), "Holiday.jpg"), std::string(65, 'b'));
    EXPECT_EQ(RenamePlanner::appendOldStem(std::string(64, 'b'), "Holiday.jpg"),
              std::string(64, 'b') + " Holiday");
    EXPECT_EQ(RenamePlanner::appendOldStem("Holiday Beach", "holiday.jpg"), "Holiday Beach");
}

} // namespace
} // namespace orrinel
