// Planning names for a mixed folder of ten thousand files: documents with full excerpts, photos with metadata
// and scene labels, screenshots, videos and hostile names, with and without model answers and captions. Every
// plan is timed on its own, so the median time per plan is reported beside the plans per second.
#include "core/naming/NameTemplate.h"
#include "core/naming/RenamePlanner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace orrinel;

// Builds a seeded corpus once, turns its files into planner inputs, then plans each input once per
// benchmark iteration. A single generator feeds folders, names, excerpts and answers in turn, so a
// draw added or removed anywhere shifts what comes after it. Each file points at one of the
// corpus's folder listings, which must therefore be complete before the first file is made.
// Percentiles come from the last iteration's individual timings, while the medians by kind gather
// over the whole run.
constexpr std::size_t corpusSize = 12000;

// `folder` is not owned: it points at an element of Corpus::folders and is valid only while that
// vector neither grows nor goes away. An empty `answer` or `caption` stands for a file that got
// none.
struct PlannedFile {
    FileKind kind;
    ExtractedContent content;
    std::optional<RawProposal> answer;
    std::optional<RawProposal> caption;
    const std::vector<std::string>* folder;
};

// A small deterministic generator, so the corpus is the same on every run and every standard library.
class Dice {
public:
    // The seed must not be zero: shifts and exclusive-ors of zero give zero, so each later draw
    // would be zero too.
    explicit Dice(uint64_t seed) : m_state(seed) {}
    // A xorshift step. Each of the three lines can be undone, so a non-zero state never becomes
    // zero.
    uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives 0 to bound - 1. The bound must not be zero, as the remainder would then be undefined.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // chance(30) holds for draws 0 to 29 of 100. It uses up one draw whichever way it falls.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // Returns a reference into `items`, not a copy, which lets the corpus take the address of a
    // picked folder. The list must not be empty.
    template <class T> const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    uint64_t m_state;
};

const std::vector<std::string> words = {
    "Rechnung",      "invoice",      "facture",   "Vertrag", "contract", "Mietvertrag", "Bahnhofstrasse",
    "Zürich",        "Genève",       "Juli",      "juillet", "July",     "Total",       "Betrag",
    "montant",       "Kunde",        "client",    "Offerte", "quote",    "Lieferung",   "delivery",
    "Prämie",        "Versicherung", "assurance", "garden",  "meeting",  "notes",       "Protokoll",
    "procès-verbal", "Quittung",     "reçu",      "payment", "the",      "and",         "für",
    "des",           "le",           "der",       "Mobile",  "Abo",      "Swisscom",    "Digitec",
    "Galaxus",       "Coop",         "Migros",    "SBB",     "Post",     "Postfinance",
};

const std::vector<std::string> senders = {"Swisscom (Schweiz) AG",
                                          "Digitec Galaxus AG",
                                          "Coop",
                                          "Migros",
                                          "SBB CFF FFS",
                                          "Post",
                                          "Müller & Co. KG",
                                          "Immobilien AG",
                                          "ACME GmbH, Berlin",
                                          "Sunrise GmbH"};

// Some titles start with a sender's name inside a longer word, such as "Cooperative" beside "Coop"
// and "Postfinance" beside "Post". One carries an extension of its own.
const std::vector<std::string> titles = {"Rechnung Juli",
                                         "Mietvertrag Bahnhofstrasse 12",
                                         "Cooperative newsletter",
                                         "Postfinance statement",
                                         "Quarterly report.pdf",
                                         "Offerte Gartenbau",
                                         "Sprint planning notes",
                                         "Facture d’électricité",
                                         "Bill to: Ada Kessling",
                                         "A very long title that goes on and on about the "
                                         "annual general meeting of the association"};

const std::vector<std::string> sceneWords = {"beach",        "mountain", "lake",   "child",
                                             "dog",          "bonfire",  "people", "sea",
                                             "kitchen sink", "bicycle",  "cat",    "snow"};

// Used whole, with their own extension or none, so a photo or a video may come out called
// "archive.tar.gz". The escaped accent in the fifth name is a combining character after a plain
// "e".
const std::vector<std::string> hostileNames = {
    "....pdf",
    ".hidden report.pdf",
    "a/b:c.pdf",
    "Rechnung\tJuli\n2026.pdf",
    "Cafe\u0301 menu.txt",
    "\U0001F600\U0001F600 party.jpg",
    "x.pdf",
    "no extension",
    "archive.tar.gz",
    "scan pdf 12.pdf",
    "IMG_20260714_102231.jpg",
    "Scan_2026-07-14 copy (2).pdf",
    "my_file__v2.docx",
    "Screenshot 2026-07-14 at 10.22.31.png",
};

// Puts the sender on the first line and the title on the second, then fills up with random words.
// The result is 2000 bytes long, not characters: "ü" counts as two.
std::string excerpt(Dice& dice, const std::string& sender, const std::string& title) {
    std::string text = sender + "\n" + title + "\n";
    if (dice.chance(30)) {
        text += "Bill to: Ada Kessling\nRechnung an: Ada Kessling\n";
    }
    // Days stop at 28, so that any month drawn makes a real date.
    text +=
        "Datum: " + std::to_string(1 + dice.below(28)) + "." + std::to_string(1 + dice.below(12)) + ".2026\n";
    // Francs run from 10 to 2009 and the cents from 10 to 98, so the cents have two digits without
    // padding.
    text += "Total CHF " + std::to_string(10 + dice.below(2000)) + "." + std::to_string(10 + dice.below(89)) +
            "\n";
    while (text.size() < 2000) {
        text += dice.pick(words);
        text += dice.chance(8) ? "\n" : " ";
        if (dice.chance(2)) {
            text += "14 juillet 2026 ";
        }
        if (dice.chance(2)) {
            text += "contact@example.com ";
        }
    }
    // The last word added may run past the limit, so the surplus is cut off here.
    return text.substr(0, 2000);
}

// The special names are tried first and return early; `extension` is ignored for a hostile one.
// `index` keeps the numbered stems of different files apart.
std::string fileName(Dice& dice, std::string_view extension, std::size_t index) {
    if (dice.chance(8)) {
        const std::string& hostile = dice.pick(hostileNames);
        return hostile;
    }
    // Reached by the 92% that are not hostile, so about 4.6% of names are long ones. They have 40
    // to 239 letters before the dot, or 243 bytes at most with a three-letter extension.
    if (dice.chance(5)) {
        return std::string(40 + dice.below(200), 'x') + "." + std::string(extension);
    }
    std::string stem;
    switch (dice.below(4)) {
    case 0:
        stem = "scan_" + std::to_string(index);
        break;
    case 1:
        stem = dice.pick(words) + " " + dice.pick(words) + " " + std::to_string(2020 + dice.below(7));
        break;
    case 2:
        stem = "IMG_" + std::to_string(1000 + index);
        break;
    default:
        // A title's own extension stays in the stem: "Quarterly report.pdf" with "pdf" gives
        // "Quarterly report.pdf.pdf".
        stem = dice.pick(titles);
        break;
    }
    return extension.empty() ? stem : stem + "." + std::string(extension);
}

// Each value is drawn separately, so an answer may hold all five tokens or none. A token left out
// has no entry in the map, which differs from one present but blank.
RawProposal modelAnswer(Dice& dice, const std::string& sender, const std::string& title) {
    RawProposal::Values values;
    if (dice.chance(85)) {
        // Of all answers, 68% carry the real title (0.85 × 0.80) and 17% a title of spaces only.
        values[NameToken::title] = dice.chance(80) ? title : "  ";
    }
    if (dice.chance(70)) {
        // Now and then a person's name stands where the sender belongs, the same one that excerpts
        // may show on their "Bill to" line.
        values[NameToken::sender] = dice.chance(85) ? sender : "Ada Kessling";
    }
    if (dice.chance(40)) {
        values[NameToken::subject] = dice.pick(words) + " " + dice.pick(words);
    }
    if (dice.chance(50)) {
        values[NameToken::amount] = std::to_string(10 + dice.below(2000)) + ".50";
    }
    if (dice.chance(50)) {
        // The same day in two notations, one with the year first and one with the day first.
        values[NameToken::date] = dice.chance(50) ? "2026-07-14" : "14.07.2026";
    }
    // The draw of 0 to 60 gives a confidence from 0.35 to 0.95 in steps of 0.01.
    return RawProposal(std::move(values), 0.35 + static_cast<double>(dice.below(61)) / 100.0,
                       NamingBasis::model);
}

// `files` points into `folders`. Moving a Corpus keeps those addresses, but a copy's files would
// still point at the original's folders.
struct Corpus {
    std::vector<std::vector<std::string>> folders;
    std::vector<PlannedFile> files;
};

// Built on the first call and kept until the program ends, so repeated runs of the benchmark
// function share one corpus and do not pay for it again.
const Corpus& corpus() {
    static const Corpus built = [] {
        Corpus c;
        Dice dice(0x5eed'0fa1'1ce5ULL);
        // Folders of 10 to 400 items, named partly as the system names files and partly as cameras do.
        for (std::size_t size : {10, 25, 40, 60, 80, 100, 150, 200, 250, 300, 400, 30, 50, 120, 20, 70}) {
            // The set drops repeated names, so the loop runs until enough different ones exist,
            // and `i` counts attempts rather than names. Senders, titles and the two extensions
            // make at most 200 combinations; the larger folders can fill up only because the
            // camera numbers keep rising.
            std::set<std::string> names;
            for (std::size_t i = 0; names.size() < size; ++i) {
                names.insert(dice.chance(50) ? dice.pick(senders) + " " + dice.pick(titles) +
                                                   (dice.chance(50) ? ".pdf" : ".jpg")
                                             : "IMG_" + std::to_string(1000 + i) + ".jpg");
            }
            c.folders.emplace_back(names.begin(), names.end());
        }
        c.files.reserve(corpusSize);
        for (std::size_t i = 0; i < corpusSize; ++i) {
            // The kind is a placeholder that each case below replaces. The address taken is that
            // of the listing inside `c.folders`.
            PlannedFile f{FileKind::pdf, {}, std::nullopt, std::nullopt, &dice.pick(c.folders)};
            // One sender and title per file, so that its excerpt, metadata and model answer speak
            // of the same document.
            const std::string& sender = dice.pick(senders);
            const std::string& title = dice.pick(titles);
            // Ten equal draws set the mix: 40% documents, 30% photos, 20% screenshots and 10% the
            // rest.
            switch (dice.below(10)) {
            case 0:
            case 1:
            case 2:
            case 3: // documents
                f.kind = dice.chance(80) ? FileKind::pdf : FileKind::text;
                f.content.sourceFilename = fileName(dice, f.kind == FileKind::pdf ? "pdf" : "txt", i);
                f.content.text = excerpt(dice, sender, title);
                if (dice.chance(40)) {
                    f.content.metadata = {{MetadataKey::title, title},
                                          {MetadataKey::producer, "Microsoft Word"}};
                }
                if (dice.chance(75)) {
                    f.answer = modelAnswer(dice, sender, title);
                }
                break;
            case 4:
            case 5:
            case 6: { // photos
                f.kind = FileKind::image;
                f.content.sourceFilename = fileName(dice, "jpg", i);
                // Spreads the photos over 2^26 seconds, about 777 days.
                f.content.capturedAt = Date{800000000.0 + static_cast<double>(dice.below(1u << 26))};
                f.content.metadata = {{MetadataKey::cameraModel, "X100V"}};
                if (dice.chance(30)) {
                    f.content.metadata[MetadataKey::artist] = "Ada Kessling";
                }
                // None to three labels, and the same one may be drawn twice.
                const std::size_t labels = dice.below(4);
                for (std::size_t l = 0; l < labels; ++l) {
                    f.content.sceneLabels.push_back(dice.pick(sceneWords));
                }
                if (dice.chance(50)) {
                    f.content.faceCount = static_cast<int>(dice.below(8));
                }
                if (dice.chance(10)) {
                    f.content.text = "Coop receipt Total 23.40";
                }
                if (dice.chance(40)) {
                    f.caption =
                        RawProposal({{NameToken::title, "dog playing in the snow"}}, 0.7, NamingBasis::vlm);
                }
                // Drawn apart from the caption: about 20% of photos have both, and 30% have
                // neither.
                if (dice.chance(50)) {
                    f.answer = modelAnswer(dice, sender, title);
                }
                break;
            }
            case 7:
            case 8: // screenshots
                f.kind = FileKind::screenshot;
                f.content.sourceFilename =
                    dice.chance(70) ? "Screenshot 2026-07-" + std::to_string(10 + dice.below(20)) +
                                          " at 10.22." + std::to_string(10 + dice.below(50)) + ".png"
                                    : fileName(dice, "png", i);
                if (dice.chance(60)) {
                    // Cuts the excerpt to between 300 and 1999 bytes, so screenshots vary in
                    // length where documents do not.
                    f.content.text = excerpt(dice, sender, title).substr(0, 300 + dice.below(1700));
                }
                if (dice.chance(60)) {
                    f.answer = modelAnswer(dice, sender, title);
                }
                if (dice.chance(50)) {
                    f.caption = RawProposal({{NameToken::title, "error dialog"}}, 0.7, NamingBasis::vlm);
                }
                break;
            default: // videos and files of no supported kind
                f.kind = dice.chance(80) ? FileKind::video : FileKind::other;
                f.content.sourceFilename = fileName(dice, f.kind == FileKind::video ? "mov" : "zip", i);
                f.content.metadata = {{MetadataKey::title, title}, {MetadataKey::albumOrShow, "Holidays"}};
                f.content.duration = 12.5;
                if (dice.chance(30)) {
                    f.answer = modelAnswer(dice, sender, title);
                }
                break;
            }
            c.files.push_back(std::move(f));
        }
        // The corpus leaves by move or is built in place; either way the folder addresses held by
        // the files stay good.
        return c;
    }();
    return built;
}

void PlanMixedFolder(benchmark::State& state) {
    const Corpus& c = corpus();
    const RenamePlanner planner{MetadataNamer("Europe/Zurich")};
    // Each template text must parse, because the result is dereferenced without a test.
    const NameTemplate general = *NameTemplate::parse("{sender} {title}");
    const NameTemplate receipt = *NameTemplate::parse("{sender} {title} {date} {subject} {amount}");
    const NameTemplate photo = *NameTemplate::parse("{original} {title}");

    // Made before the clock starts, so that only planning is timed.
    std::vector<RenamePlanner::Input> inputs;
    inputs.reserve(c.files.size());
    for (const PlannedFile& f : c.files) {
        inputs.push_back({
            .kind = f.kind,
            .content = f.content,
            .proposal = f.answer,
            .captionProposal = f.caption,
            .generalTemplate = general,
            .receiptTemplate = receipt,
            .photoTemplate = photo,
            .floor = ConfidenceFloor::balanced,
            .dateStyle = DateStyle::isoDayLast,
            .existingNames = *f.folder,
        });
    }

    std::vector<double> micros;
    micros.reserve(c.files.size());
    // One list per kind, indexed by the kind itself, so a kind whose value is 6 or more would need
    // a longer vector. Unlike `micros`, these lists are not cleared between iterations.
    std::vector<std::vector<double>> byKind(6);
    std::size_t renamed = 0;
    for (auto _ : state) {
        // Starts each pass afresh but keeps the reserved memory. After the loop, `micros` and
        // `renamed` describe the last pass alone.
        micros.clear();
        renamed = 0;
        for (const RenamePlanner::Input& input : inputs) {
            const auto start = std::chrono::steady_clock::now();
            RenamePlan plan = planner.plan(input);
            const auto stop = std::chrono::steady_clock::now();
            // Makes the plan count as used, so that the compiler cannot drop the work being timed.
            // It stands after the second clock reading and adds nothing to the measured time.
            benchmark::DoNotOptimize(plan);
            micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
            byKind[input.kind].push_back(micros.back());
            renamed += plan.newName() ? 1 : 0;
        }
    }
    std::sort(micros.begin(), micros.end());
    // Needs `micros` sorted and not empty. With 12000 timings, 0.5 reads index 6000; a fraction of
    // 1.0 would give 12000, which the minimum brings back to 11999.
    const auto at = [&](double fraction) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(fraction * micros.size()))];
    };
    double total = 0;
    for (double m : micros) {
        total += m;
    }
    // Counts the plans of all iterations, from which the library works out its own rate over the
    // whole loop, clock readings and bookkeeping included.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.files.size()));
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["renamed"] = static_cast<double>(renamed);
    // Uses only the time spent inside plan(): 12000 plans in 240000 µs would give 50000 per
    // second.
    state.counters["plans_per_s"] = static_cast<double>(micros.size()) / (total / 1e6);
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    for (FileKind kind : FileKind::allCases()) {
        auto& times = byKind[kind];
        // A kind with no timings gets no counter, since the median's index would lie outside an
        // empty list.
        if (times.empty()) {
            continue;
        }
        std::sort(times.begin(), times.end());
        // For an even count this takes the upper of the two middle values: index 2 of four.
        state.counters["median_us_" + std::string(kind.rawValue())] = times[times.size() / 2];
    }
}
BENCHMARK(PlanMixedFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
