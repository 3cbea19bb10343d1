#pragma once

#include "core/naming/CollisionResolver.h"
#include "core/naming/ConfidenceFloor.h"
#include "core/naming/DateStyle.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/FileKind.h"
#include "core/naming/FilenameValidator.h"
#include "core/naming/MetadataNamer.h"
#include "core/naming/NameTemplate.h"
#include "core/naming/NameToken.h"
#include "core/naming/RawProposal.h"
#include "core/naming/RenamePlan.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrinel {

// Decides, for one file, its new validated and collision-free name or why it is left alone: it chooses the
// proposal to trust and the template to fill, cleans the values, renders, polishes, validates, scores and
// resolves collisions. No input or output and no state: the same inputs always give the same plan.
struct RenamePlanner {
    using Values = std::map<NameToken, std::string>;
    using WordSet = std::set<std::string, std::less<>>;

    // Characters kept of a title or subject; also the most an appended old stem may add.
    static constexpr std::size_t maximumValueLength = 60;
    // An old stem longer than this is never appended.
    static constexpr std::size_t maximumStemLength = 32;
    // A rendered name longer than this never gets the old stem appended.
    static constexpr std::size_t maximumNameLength = 64;
    // An image with fewer characters of text than this counts as a photograph.
    static constexpr std::size_t photoTextLimit = 40;
    // Added to the floor when a screenshot's proposal competes with a caption.
    static constexpr double screenshotMargin = 0.05;

    FilenameValidator validator;
    CollisionResolver collisions;
    // Carries the time zone in which capture dates are written.
    MetadataNamer metadata;

    // Everything known about one file and its folder. The file's kind, the general template, the floor and
    // the date style have no default, so a caller names each; the two proposals and the two templates, each
    // an optional of one type, are told apart by their field names.
    struct Input {
        FileKind kind;
        ExtractedContent content;
        // The language model's answer.
        std::optional<RawProposal> proposal = std::nullopt;
        // The caption model's answer, for photos and weak screenshots.
        std::optional<RawProposal> captionProposal = std::nullopt;
        NameTemplate generalTemplate;
        std::optional<NameTemplate> receiptTemplate = std::nullopt;
        std::optional<NameTemplate> photoTemplate = std::nullopt;
        ConfidenceFloor floor;
        DateStyle dateStyle;
        // The names now in the file's folder, its own included; a view, read only during the call.
        std::span<const std::string> existingNames = {};
    };

    explicit RenamePlanner(MetadataNamer metadata) : metadata(std::move(metadata)) {}

    // Never fails: every dead end is a plan that leaves the file alone.
    RenamePlan plan(const Input& input) const;

    // An image with scene labels and hardly any text: named from what it shows, never from the language
    // model.
    static bool isPhoto(FileKind kind, const ExtractedContent& content);
    // Absent, blank, or less confident than the floor plus the screenshot margin.
    static bool isWeak(const std::optional<RawProposal>& proposal, ConfidenceFloor floor);

    // Keeps the old name's words that the new name would lose, when they mean something.
    static std::string appendOldStem(std::string_view name, std::string_view currentName);
    static bool isMeaningfulWord(std::string_view foldedWord);
    // The current name already holds every word of the new name and is the shorter of the two.
    static bool isAlreadyNamed(std::string_view newName, std::string_view currentName);
    static const WordSet& genericWords();

    // The proposal's values made fit for the template: extensions cut, the date chosen from the file's own
    // evidence, untrustworthy values removed, long values shortened, kind and old name supplied.
    Values cleanValues(const Values& values, FileKind kind, const ExtractedContent& content) const;

    // The value without a trailing extension that is the file's own or a known one.
    static std::string stripExtension(std::string_view value, std::string_view extension);
    // "YYYY-M-D", "D.M.YYYY" or "M/D/YYYY" read as a day text; none for anything else.
    static std::optional<std::string> normalizedDate(std::string_view text);
    // Every date written in the text: ISO, dotted, slashed and with month names.
    static std::set<std::string> datesInText(std::string_view text);
    // Dates written with English, French or German month names, month or day first.
    static std::set<std::string> monthNameDates(std::string_view text);
    // The sender without a place after a comma and without trailing legal forms ("ACME GmbH, Berlin" is
    // "ACME").
    static std::string stripLegalForm(std::string_view sender);

    static const WordSet& legalForms();
    static const std::array<std::string_view, 14>& recipientLabels();
    // Folded month-name prefixes with their month numbers, in table order.
    static const std::array<std::pair<std::string_view, int>, 20>& monthPrefixes();
};

// The old file name's stem tidied for "{original}": copy numbers, copy and version words, embedded dates
// (kept for screenshots) and separator runs removed. Unlike the metadata namer's cleaned name it keeps single
// underscores and hyphens and short stems.
std::optional<std::string> tidiedOriginalName(std::string_view fileName, FileKind kind);

} // namespace orrinel
