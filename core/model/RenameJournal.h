#pragma once

#include "core/foundation/Date.h"
#include "core/foundation/Json.h"
#include "core/foundation/Uuid.h"
#include "core/model/FileIdentity.h"
#include "core/model/HistoryLimit.h"
#include "core/model/JournalEntry.h"
#include "core/model/UndoState.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The history of renames, newest first, capped by the user's history limit. A plain value: each holder
// changes its own copy and hands whole journals on. Lookups stop at the first (newest) match. Every text it
// holds is valid UTF-8, so that it can always be written: the operations refuse other names.
struct RenameJournal {
    std::vector<JournalEntry> entries; // index 0 is the most recent rename
    HistoryLimit limit = HistoryLimit::hundred;

    RenameJournal() = default;
    // Keeps the first entries up to the limit's cap (none for `none`); entries that cannot be stored are left
    // out.
    RenameJournal(HistoryLimit limit, std::vector<JournalEntry> entries);

    bool isEmpty() const { return entries.empty(); }
    std::size_t count() const { return entries.size(); }
    bool isRecording() const { return limit != HistoryLimit::none; }

    // Inserts at the front and trims; does nothing with the limit `none`, or for an entry that cannot be
    // stored.
    void record(JournalEntry entry);
    void trim();
    void clear() { entries.clear(); }
    // `none` empties the journal; any other limit trims.
    void setLimit(HistoryLimit newLimit);

    std::optional<JournalEntry> entry(const Uuid& id) const;
    // Sets the state, and undoneAs when a name is given; false when the id is absent or the name not valid
    // UTF-8.
    bool setUndoState(const Uuid& id, UndoState state, std::optional<std::string> name = std::nullopt);
    // False when the id is absent or the name not valid UTF-8.
    bool setEditedAs(const Uuid& id, std::string name);
    // The entries recorded after the given one, newest first; empty when the id is absent or its entry is
    // first.
    std::vector<JournalEntry> laterEntries(const Uuid& id) const;

    // The entries of one file, in order, under the same limit. The questions below about that file get the
    // same answers from it, so a caller asking several of them walks the whole journal once.
    RenameJournal entriesFor(const FileIdentity& identity) const;
    bool wasUndoneOrEdited(const FileIdentity& identity) const;
    // The entry whose given name the file no longer carries (folded comparison), or none.
    std::optional<Uuid> entryRenamedBySomeoneElse(const FileIdentity& identity,
                                                  std::string_view currentName) const;
    // newName of the newest entry for the file that is neither undone nor edited.
    std::optional<std::string> nameGivenTo(const FileIdentity& identity) const;
    // newName of every entry not undone whose age is at most the window (future entries count), unfolded.
    std::set<std::string> recentNames(Date now, double windowSeconds) const;
    // The same names, newest first and unsorted, as views into the entries: for a caller that only asks
    // whether a name is among them, and only until the journal next changes.
    std::vector<std::string_view> recentNamesView(Date now, double windowSeconds) const;

    // {"entries": [...], "limit": n}. Strict: a missing key, a bad entry or a limit other than 0, 100, 200 or
    // 500 makes the whole document unreadable. Never trims.
    static std::optional<RenameJournal> fromJson(const json::Value& value);
    static std::optional<RenameJournal> fromJsonText(std::string_view text);
    // Entries that cannot be stored (assigned directly to `entries`) are left out and logged, so that one bad
    // name never keeps the rest of the history from being saved.
    json::OrderedValue toJson() const;
    std::optional<std::string> toJsonText() const;

    friend bool operator==(const RenameJournal&, const RenameJournal&) = default;
};

} // namespace orrinel
