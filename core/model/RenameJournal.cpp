#include "core/model/RenameJournal.h"

#include "core/foundation/Log.h"
#include "core/foundation/Text.h"

#include <algorithm>

namespace orrinel {

namespace {

constexpr std::string_view logCategory = "journal";

} // namespace

RenameJournal::RenameJournal(HistoryLimit limit, std::vector<JournalEntry> initial) : limit(limit) {
    const std::size_t cap = static_cast<std::size_t>(limit.rawValue());
    for (auto& e : initial) {
        if (entries.size() == cap) {
            break;
        }
        if (!e.isStorable()) {
            log::error(logCategory, "leaving out a journal entry whose names cannot be stored");
            continue;
        }
        entries.push_back(std::move(e));
    }
}

void RenameJournal::record(JournalEntry entry) {
    if (!isRecording()) {
        return;
    }
    if (!entry.isStorable()) {
        log::error(logCategory, "not recording a rename whose names cannot be stored");
        return;
    }
    entries.insert(entries.begin(), std::move(entry));
    trim();
}

void RenameJournal::trim() {
    const std::size_t cap = static_cast<std::size_t>(limit.rawValue());
    if (entries.size() > cap) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(cap), entries.end());
    }
}

void RenameJournal::setLimit(HistoryLimit newLimit) {
    limit = newLimit;
    trim();
}

std::optional<JournalEntry> RenameJournal::entry(const Uuid& id) const {
    for (const auto& e : entries) {
        if (e.id == id) {
            return e;
        }
    }
    return std::nullopt;
}

bool RenameJournal::setUndoState(const Uuid& id, UndoState state, std::optional<std::string> name) {
    if (name && !text::isValidUtf8(*name)) {
        log::error(logCategory, "refusing a name that is not valid UTF-8");
        return false;
    }
    for (auto& e : entries) {
        if (e.id == id) {
            e.undoState = state;
            if (name) {
                e.undoneAs = std::move(name);
            }
            return true;
        }
    }
    return false;
}

bool RenameJournal::setEditedAs(const Uuid& id, std::string name) {
    if (!text::isValidUtf8(name)) {
        log::error(logCategory, "refusing a name that is not valid UTF-8");
        return false;
    }
    for (auto& e : entries) {
        if (e.id == id) {
            e.editedAs = std::move(name);
            return true;
        }
    }
    return false;
}

std::vector<JournalEntry> RenameJournal::laterEntries(const Uuid& id) const {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& e) { return e.id == id; });
    if (it == entries.end()) {
        return {};
    }
    return {entries.begin(), it};
}

RenameJournal RenameJournal::entriesFor(const FileIdentity& identity) const {
    RenameJournal own;
    own.limit = limit;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(own.entries),
                 [&](const JournalEntry& e) { return e.identity == identity; });
    return own;
}

bool RenameJournal::wasUndoneOrEdited(const FileIdentity& identity) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const JournalEntry& e) { return e.identity == identity && e.isUndoneOrEdited(); });
}

std::optional<Uuid> RenameJournal::entryRenamedBySomeoneElse(const FileIdentity& identity,
                                                             std::string_view currentName) const {
    const text::FoldedNameMatcher current(currentName);
    for (const auto& e : entries) {
        if (e.identity != identity || e.undoState == UndoState::undone || e.editedAs) {
            continue;
        }
        if (!current.matches(e.newName)) {
            return e.id;
        }
    }
    return std::nullopt;
}

std::optional<std::string> RenameJournal::nameGivenTo(const FileIdentity& identity) const {
    for (const auto& e : entries) {
        if (e.identity == identity && e.undoState != UndoState::undone && !e.editedAs) {
            return e.newName;
        }
    }
    return std::nullopt;
}

std::set<std::string> RenameJournal::recentNames(Date now, double windowSeconds) const {
    const auto names = recentNamesView(now, windowSeconds);
    return {names.begin(), names.end()};
}

std::vector<std::string_view> RenameJournal::recentNamesView(Date now, double windowSeconds) const {
    std::vector<std::string_view> names;
    for (const auto& e : entries) {
        if (e.undoState != UndoState::undone && now.secondsSince(e.at) <= windowSeconds) {
            names.emplace_back(e.newName);
        }
    }
    return names;
}

std::optional<RenameJournal> RenameJournal::fromJson(const json::Value& value) {
    const json::Value* list = json::field(value, "entries");
    const auto rawLimit = json::integer(value, "limit");
    if (!list || !list->is_array() || !rawLimit) {
        return std::nullopt;
    }
    const auto limit = HistoryLimit::fromRawValue(*rawLimit);
    if (!limit) {
        return std::nullopt;
    }
    RenameJournal journal;
    journal.limit = *limit;
    journal.entries.reserve(list->size());
    for (const auto& item : *list) {
        auto e = JournalEntry::fromJson(item);
        if (!e) {
            return std::nullopt;
        }
        journal.entries.push_back(std::move(*e));
    }
    return journal;
}

std::optional<RenameJournal> RenameJournal::fromJsonText(std::string_view text) {
    const auto document = json::parse(text);
    if (!document) {
        return std::nullopt;
    }
    return fromJson(*document);
}

json::OrderedValue RenameJournal::toJson() const {
    json::OrderedValue list = json::OrderedValue::array();
    for (const auto& e : entries) {
        if (!e.isStorable()) {
            log::error(logCategory,
                       "leaving a journal entry whose names cannot be stored out of the saved journal");
            continue;
        }
        list.push_back(e.toJson());
    }
    json::OrderedValue out = json::OrderedValue::object();
    out["entries"] = std::move(list);
    out["limit"] = limit.rawValue();
    return out;
}

std::optional<std::string> RenameJournal::toJsonText() const {
    return json::dump(toJson());
}

} // namespace orrinel
