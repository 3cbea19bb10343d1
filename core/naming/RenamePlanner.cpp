#include "core/naming/RenamePlanner.h"

#include "core/foundation/Text.h"
#include "core/naming/ConfidencePolicy.h"
#include "core/naming/DocumentShape.h"
#include "core/naming/SceneLabels.h"

#include <algorithm>

namespace orrinel {
namespace {

using Repairs = std::vector<ValidatedName::Repair>;

bool uses(const std::vector<NameToken>& tokens, NameToken token) {
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

bool hasValue(const RenamePlanner::Values& values, NameToken token) {
    const auto it = values.find(token);
    return it != values.end() && !text::isBlank(it->second);
}

// Removes every character of the set at both ends (code points, so each dash counts as one).
std::string_view stripCharacters(std::string_view value, std::u32string_view characters) {
    auto isStripped = [&](char32_t c) { return characters.find(c) != std::u32string_view::npos; };
    const std::u32string decoded = text::decode(value);
    std::size_t first = 0;
    std::size_t firstByte = 0;
    while (first < decoded.size() && isStripped(decoded[first])) {
        firstByte += text::encode(std::u32string_view(&decoded[first], 1)).size();
        ++first;
    }
    std::size_t last = decoded.size();
    std::size_t lastByte = value.size();
    while (last > first && isStripped(decoded[last - 1])) {
        lastByte -= text::encode(std::u32string_view(&decoded[last - 1], 1)).size();
        --last;
    }
    return value.substr(firstByte, lastByte - firstByte);
}

// Where a case- and diacritic-insensitive copy of the prefix ends at the start of the text, in bytes of the
// text. Grapheme by grapheme, so that a folded character that grows ("ß" to "ss") still maps back to the
// text.
std::optional<std::size_t> foldedPrefixEnd(std::string_view text, std::string_view prefix) {
    const std::string wanted = text::folded(prefix);
    if (wanted.empty()) {
        return std::nullopt;
    }
    std::string seen;
    std::size_t end = 0;
    for (std::string_view grapheme : text::graphemes(text)) {
        seen += text::folded(grapheme);
        end += grapheme.size();
        if (seen.size() >= wanted.size()) {
            return seen == wanted ? std::optional(end) : std::nullopt;
        }
        if (!wanted.starts_with(seen)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A leading copy of the sender in a title or subject, "ACME" in "ACME Invoice 2024", is said once in the
// name. Only a whole-word copy counts: "Coop" does not begin "Cooperative newsletter".
void stripSenderPrefix(RenamePlanner::Values& values, NameToken field) {
    const auto senderIt = values.find(NameToken::sender);
    const auto fieldIt = values.find(field);
    if (senderIt == values.end() || fieldIt == values.end() || text::isBlank(senderIt->second) ||
        text::isBlank(fieldIt->second)) {
        return;
    }
    const std::string sender = text::trimmed(senderIt->second);
    const std::string value = text::trimmed(fieldIt->second);
    const auto end = foldedPrefixEnd(value, sender);
    if (!end) {
        return;
    }
    const std::string_view after = std::string_view(value).substr(*end);
    if (!after.empty()) {
        const std::u32string next = text::decode(text::graphemes(after).front());
        if (!next.empty() && text::isLetterOrDigit(next.front())) {
            return;
        }
    }
    const std::string rest = text::trimmed(stripCharacters(after, U" -\u2013\u2014_,:;\u00B7|"));
    if (text::graphemeCount(rest) < 2 ||
        RenamePlanner::legalForms().contains(text::folded(stripCharacters(rest, U".,;")))) {
        values.erase(fieldIt);
    } else {
        fieldIt->second = rest;
    }
}

// "Invoice invoice 2024" says its word once; pieces shorter than two letters or digits, such as a lone
// hyphen, are never treated as repeats.
std::string withoutRepeatedWords(std::string_view name) {
    std::set<std::string, std::less<>> seen;
    std::string kept;
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t space = std::min(name.find(' ', at), name.size());
        const std::string_view piece = name.substr(at, space - at);
        at = space + 1;
        if (piece.empty()) {
            continue;
        }
        const std::u32string folded = text::decode(text::folded(piece));
        std::size_t first = 0;
        std::size_t last = folded.size();
        while (first < last && !text::isLetterOrDigit(folded[first])) {
            ++first;
        }
        while (last > first && !text::isLetterOrDigit(folded[last - 1])) {
            --last;
        }
        const std::string key = text::encode(std::u32string_view(folded).substr(first, last - first));
        if (text::graphemeCount(key) >= 2 && !seen.insert(key).second) {
            continue;
        }
        if (!kept.empty()) {
            kept.push_back(' ');
        }
        kept.append(piece);
    }
    return NameTemplate::tidy(kept);
}

std::vector<std::string> foldedWords(std::string_view text) {
    return text::words(text::folded(text));
}

std::set<std::string, std::less<>> nameWordSet(std::string_view name) {
    const std::vector<std::string> words = foldedWords(fileStem(name));
    return {words.begin(), words.end()};
}

} // namespace

const RenamePlanner::WordSet& RenamePlanner::genericWords() {
    static const WordSet words = {
        "form",     "forms",      "scan",      "scanned",   "document", "doc",     "docs",
        "file",     "files",      "download",  "downloads", "copy",     "final",   "draft",
        "new",      "untitled",   "unbenannt", "export",    "image",    "img",     "photo",
        "picture",  "screenshot", "layout",    "version",   "temp",     "tmp",     "output",
        "print",    "attachment", "dokument",  "datei",     "vorlage",  "receipt", "invoice",
        "rechnung", "quittung",   "beleg",     "report",    "sans",     "titre",
    };
    return words;
}

bool RenamePlanner::isPhoto(FileKind kind, const ExtractedContent& content) {
    if (kind != FileKind::image || content.sceneLabels.empty()) {
        return false;
    }
    return !content.text || text::graphemeCount(text::trimmedView(*content.text)) < photoTextLimit;
}

bool RenamePlanner::isWeak(const std::optional<RawProposal>& proposal, ConfidenceFloor floor) {
    return !proposal || proposal->isBlank() || proposal->confidence < floor.threshold() + screenshotMargin;
}

RenamePlan RenamePlanner::plan(const Input& input) const {
    const FileKind kind = input.kind;
    const ExtractedContent& content = input.content;
    const std::optional<RawProposal>& proposal = input.proposal;
    const std::optional<RawProposal>& captionProposal = input.captionProposal;
    const NameTemplate& generalTemplate = input.generalTemplate;
    const std::optional<NameTemplate>& receiptTemplate = input.receiptTemplate;
    const std::optional<NameTemplate>& photoTemplate = input.photoTemplate;
    const ConfidenceFloor floor = input.floor;
    const DateStyle dateStyle = input.dateStyle;
    const std::string& currentName = content.sourceFilename;
    auto leaveAlone = [&](SkipReason reason, std::optional<NamingBasis> basis, double confidence,
                          Repairs repairs = {}) {
        return RenamePlan{currentName, kind,       RenameDecision::leaveAlone(reason),
                          basis,       confidence, std::move(repairs)};
    };

    if (kind == FileKind::other) {
        return leaveAlone(SkipReason::unsupportedType, std::nullopt, 0);
    }

    // A photograph is named from what it shows; the language model only saw a few stray letters of it.
    const bool photo = isPhoto(kind, content);
    std::optional<RawProposal> chosen;
    if (photo) {
        if (captionProposal) {
            chosen = captionProposal;
        } else if (auto title = SceneLabels::title(content.sceneLabels, content.faceCount)) {
            chosen = RawProposal({{NameToken::title, std::move(*title)}}, 0.7, NamingBasis::scene);
        } else {
            return leaveAlone(SkipReason::noProposal, std::nullopt, 0);
        }
    } else if (proposal && !proposal->isBlank()) {
        chosen = proposal;
    } else {
        chosen = metadata.propose(kind, content);
    }

    bool captionReplaced = false;
    if (kind == FileKind::screenshot && captionProposal && isWeak(chosen, floor)) {
        chosen = captionProposal;
        captionReplaced = true;
    }

    if (!chosen || chosen->isBlank()) {
        return leaveAlone(SkipReason::noProposal, std::nullopt, 0);
    }
    const NamingBasis basis = chosen->basis;

    // Telling a receipt needs a proposed amount; the shape is only worked out when it can change the
    // template.
    const NameTemplate* chosenTemplate = &generalTemplate;
    if ((photo || captionReplaced) && photoTemplate) {
        chosenTemplate = &*photoTemplate;
    } else if (receiptTemplate && chosen->values.contains(NameToken::amount) &&
               DocumentShape::classify(content, &chosen->values) == DocumentShape::receipt) {
        chosenTemplate = &*receiptTemplate;
    }

    Values values = cleanValues(chosen->values, kind, content);

    const std::vector<NameToken> tokens = chosenTemplate->tokens();
    const bool usesTitle = uses(tokens, NameToken::title);
    const bool usesSubject = uses(tokens, NameToken::subject);
    if (usesTitle != usesSubject) {
        const NameToken wanted = usesTitle ? NameToken::title : NameToken::subject;
        const NameToken standIn = usesTitle ? NameToken::subject : NameToken::title;
        if (!hasValue(values, wanted)) {
            if (const auto it = values.find(standIn); it != values.end()) {
                values[wanted] = it->second;
            } else {
                values.erase(wanted);
            }
        }
    }

    if (uses(tokens, NameToken::sender)) {
        if (usesTitle) {
            stripSenderPrefix(values, NameToken::title);
        }
        if (usesSubject) {
            stripSenderPrefix(values, NameToken::subject);
        }
    }

    if (const auto it = values.find(NameToken::date); it != values.end()) {
        it->second = dateStyle.format(it->second);
    }

    std::string name = chosenTemplate->render(values);
    name = withoutRepeatedWords(name);
    name = appendOldStem(name, currentName);
    if (text::isBlank(name)) {
        return leaveAlone(SkipReason::noProposal, basis, 0);
    }

    const auto validated = FilenameValidator::validate(name, fileExtension(currentName));
    if (!validated) {
        return leaveAlone(SkipReason::invalidProposal, basis, 0);
    }

    const int filled = static_cast<int>(std::count_if(
        tokens.begin(), tokens.end(), [&](NameToken token) { return hasValue(values, token); }));
    const double score = ConfidencePolicy::score(chosen->confidence, validated->repairs, filled,
                                                 static_cast<int>(tokens.size()));

    // A current name that already holds the new name's words wins over whatever the folder would allow.
    if (isAlreadyNamed(validated->filename, currentName)) {
        return leaveAlone(SkipReason::alreadyNamed, basis, score);
    }
    const CollisionResolver::Outcome outcome =
        CollisionResolver::resolve(validated->filename, currentName, input.existingNames);
    switch (outcome.kind) {
    case CollisionResolver::Outcome::unchanged:
        return leaveAlone(SkipReason::alreadyNamed, basis, score, validated->repairs);
    case CollisionResolver::Outcome::unresolvable:
        return leaveAlone(SkipReason::collisionUnresolvable, basis, score, validated->repairs);
    case CollisionResolver::Outcome::free:
    case CollisionResolver::Outcome::suffixed:
    case CollisionResolver::Outcome::caseOnly:
        break;
    }
    if (score < floor.threshold()) {
        return leaveAlone(SkipReason::lowConfidence, basis, score, validated->repairs);
    }
    return RenamePlan{currentName, kind,  RenameDecision::rename(outcome.name),
                      basis,       score, validated->repairs};
}

std::string RenamePlanner::appendOldStem(std::string_view name, std::string_view currentName) {
    const std::string oldStem = text::trimmed(fileStem(currentName));
    if (oldStem.empty() || text::isBlank(name)) {
        return std::string(name);
    }
    // A stem that still names a file type ("scan pdf 12", "notes.txt copy") would only repeat it.
    const std::string lowered = text::lowercased(oldStem);
    for (const std::string& extension : FileKind::knownExtensions()) {
        if (lowered.find("." + extension) != std::string::npos) {
            return std::string(name);
        }
    }
    for (const std::string& piece : text::words(lowered)) {
        if (FileKind::knownExtensions().contains(piece)) {
            return std::string(name);
        }
    }
    if (text::graphemeCount(oldStem) > maximumStemLength || text::graphemeCount(name) > maximumNameLength) {
        return std::string(name);
    }
    const std::vector<std::string> nameWords = foldedWords(name);
    for (const std::string& word : foldedWords(oldStem)) {
        if (std::find(nameWords.begin(), nameWords.end(), word) == nameWords.end() &&
            isMeaningfulWord(word)) {
            std::string stem = oldStem;
            std::replace(stem.begin(), stem.end(), '_', ' ');
            return text::trimmed(std::string(name) + " " + stem);
        }
    }
    return std::string(name);
}

bool RenamePlanner::isMeaningfulWord(std::string_view foldedWord) {
    const std::u32string word = text::decode(foldedWord);
    std::size_t longestRun = 0;
    std::size_t run = 0;
    std::u32string letters;
    bool hasNumber = false;
    for (char32_t c : word) {
        if (text::isLetter(c)) {
            letters.push_back(c);
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
        hasNumber = hasNumber || text::isNumber(c);
    }
    if (longestRun < 3 || genericWords().contains(text::encode(letters))) {
        return false;
    }
    // Long codes like "a1b2c3d4e5" are serial numbers, not words; "2024budget" still is one.
    if (hasNumber) {
        return !(word.size() >= 8 && longestRun < word.size() / 2);
    }
    return true;
}

bool RenamePlanner::isAlreadyNamed(std::string_view newName, std::string_view currentName) {
    const auto currentWords = nameWordSet(currentName);
    if (currentWords.empty()) {
        return false;
    }
    const auto newWords = nameWordSet(newName);
    const bool sameWords = std::all_of(newWords.begin(), newWords.end(),
                                       [&](const std::string& word) { return currentWords.contains(word); });
    return sameWords && text::graphemeCount(fileStem(currentName)) < text::graphemeCount(fileStem(newName));
}

} // namespace orrinel
