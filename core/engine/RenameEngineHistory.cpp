/*
 * Undoes, redoes and edits renames that have a journal entry, and finds where such a file is now.
 * Each public call holds the engine's lock from the entry's lookup to its answer, and locates or
 * plans through UndoPlanner against the disk as it is then. The calls that rename share
 * loggedRename_locked and one order: the log gets the intent with the entry as it will be, the
 * file is renamed, and only then does the journal in memory take the change. When the log refuses
 * the intent, both file and journal stay as they were.
 */
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/model/FileSystem.h"
#include "core/model/UndoPlanner.h"
#include "core/model/WriteAheadLog.h"
#include "core/naming/CollisionResolver.h"
#include "core/naming/FileKind.h"
#include "core/naming/FilenameValidator.h"

#include <functional>

namespace orrinel {
namespace {

// The entry as one change of the journal leaves it.
JournalEntry changed(const JournalEntry& entry, const std::function<void(RenameJournal&)>& change) {
    // The change runs on a throwaway journal holding just this entry, so the log gets what the
    // real journal's own setters would produce, while the real journal stays untouched until the
    // rename is made.
    RenameJournal scratch(HistoryLimit::hundred, {entry});
    change(scratch);
    return scratch.entries.empty() ? entry : scratch.entries.front();
}

} // namespace

// Callers must tell the two failures apart: none means the log refused and the disk was never
// touched, false means the file system was asked and failed. The journal is left to the caller, to
// be changed only on true. `to` is a bare name in the same folder: from /a/x.txt with to y.txt is
// logged as /a/y.txt.
std::optional<bool> RenameEngine::loggedRename_locked(WriteAheadLog::Change change,
                                                      const std::filesystem::path& from,
                                                      const std::string& to, const JournalEntry& after) {
    std::optional<uint64_t> logged;
    if (m_log) {
        auto begun =
            m_log->begin(WriteAheadLog::Intent{change, from, from.parent_path() / to, after.identity, after});
        if (!begun) {
            log::error("engine", "a rename could not be written ahead ({}); it is not made",
                       begun.error().description);
            return std::nullopt;
        }
        logged = *begun;
    }
    // The outcome is written whether the rename worked or not. If the program dies between begin
    // and end, the record stays without one, and recoverLogged has to decide it by looking at the
    // folder.
    const bool made = m_fileSystem->rename(from, to).hasValue();
    if (logged) {
        m_log->end(*logged, made);
    }
    return made;
}

// Set for both forms of success, so a caller that only needs the entry need not ask which name the
// file got; a refusal gives none.
std::optional<JournalEntry> RenameEngine::UndoResult::entry() const {
    if (const auto* undone = std::get_if<Undone>(&value)) {
        return undone->entry;
    }
    if (const auto* different = std::get_if<UndoneWithDifferentName>(&value)) {
        return different->entry;
    }
    return std::nullopt;
}

std::optional<JournalEntry> RenameEngine::RedoResult::entry() const {
    if (const auto* redone = std::get_if<Redone>(&value)) {
        return redone->entry;
    }
    if (const auto* different = std::get_if<RedoneWithDifferentName>(&value)) {
        return different->entry;
    }
    return std::nullopt;
}

RenameEngine::UndoResult RenameEngine::undo(const Uuid& entryID,
                                            const std::optional<std::filesystem::path>& folderURL) {
    std::lock_guard lock(m_mutex);
    const auto entry = m_state.journal.entry(entryID);
    if (!entry) {
        return {UndoResult::Refused{UndoFailure::agedOut}};
    }
    const UndoOutcome plan = UndoPlanner{}.planUndo(*entry, m_state.journal, folderURL, *m_fileSystem);
    if (auto failure = plan.failure()) {
        // A refusal marks the entry, except a second undo of an undone one (a double press): marking that
        // would make the journal say the file still has the given name, and let a sweep rename it again.
        if (entry->undoState != UndoState::undone) {
            m_state.journal.setUndoState(entryID, UndoState::unavailable);
        }
        return {UndoResult::Refused{*failure}};
    }
    const UndoAction action = *plan.action();
    const auto made = loggedRename_locked(
        WriteAheadLog::Change::undo, action.from(), action.to(),
        changed(*entry, [&](RenameJournal& j) { j.setUndoState(entryID, UndoState::undone, action.to()); }));
    // A refusal by the log leaves the undo state alone, so the same undo can be asked for again.
    if (!made) {
        return {UndoResult::Refused{UndoFailure::historyNotSaved}};
    }
    // Any failure of the rename itself is reported as a missing file, and the entry is marked
    // unavailable.
    if (!*made) {
        m_state.journal.setUndoState(entryID, UndoState::unavailable);
        return {UndoResult::Refused{UndoFailure::fileMissing}};
    }
    // The name the file really received is stored, which is not the original one when a suffix was
    // needed.
    m_state.journal.setUndoState(entryID, UndoState::undone, action.to());
    if (std::holds_alternative<UndoAction::RestoreWithSuffix>(action.value)) {
        return {UndoResult::UndoneWithDifferentName{*entry, action.to()}};
    }
    return {UndoResult::Undone{*entry}};
}

RenameEngine::RedoResult RenameEngine::redo(const Uuid& entryID,
                                            const std::optional<std::filesystem::path>& folderURL) {
    std::lock_guard lock(m_mutex);
    const auto entry = m_state.journal.entry(entryID);
    if (!entry) {
        return {RedoResult::Refused{UndoFailure::agedOut}};
    }
    const UndoOutcome plan = UndoPlanner{}.planRedo(*entry, m_state.journal, folderURL, *m_fileSystem);
    // Unlike in undo, neither a refused plan nor a failed rename marks the entry: it keeps its
    // state.
    if (auto failure = plan.failure()) {
        return {RedoResult::Refused{*failure}};
    }
    const UndoAction action = *plan.action();
    const auto made = loggedRename_locked(
        WriteAheadLog::Change::redo, action.from(), action.to(),
        changed(*entry, [&](RenameJournal& j) { j.setUndoState(entryID, UndoState::undoable); }));
    if (!made) {
        return {RedoResult::Refused{UndoFailure::historyNotSaved}};
    }
    if (!*made) {
        return {RedoResult::Refused{UndoFailure::fileMissing}};
    }
    // The entry keeps its newName even when the file had to take another one.
    m_state.journal.setUndoState(entryID, UndoState::undoable);
    if (std::holds_alternative<UndoAction::RestoreWithSuffix>(action.value)) {
        return {RedoResult::RedoneWithDifferentName{*entry, action.to()}};
    }
    return {RedoResult::Redone{*entry}};
}

RenameEngine::EditResult RenameEngine::rename(const Uuid& entryID, std::string_view typed) {
    std::lock_guard lock(m_mutex);
    const auto entry = m_state.journal.entry(entryID);
    if (!entry) {
        return {EditResult::Refused{UndoFailure::agedOut}};
    }
    // No location comes from the caller here, so the folder must still be registered.
    const RegisteredFolder* registered = folder_locked(entry->folderID);
    if (!registered) {
        return {EditResult::Refused{UndoFailure::folderAccessLost}};
    }
    const auto located = UndoPlanner{}.locate(*entry, registered->url, *m_fileSystem);
    if (!located) {
        return {EditResult::Refused{UndoFailure::fileMissing}};
    }
    // Taken from the file as found on disk, not from the entry, since the extension and the
    // comparisons below must fit the name it carries now.
    const std::string currentName = located->filename().string();
    // Whatever extension the user typed is dropped: a file always keeps its own.
    const std::string stem = fileStem(text::trimmed(typed));
    const std::string extension = fileExtension(currentName);
    // Typing "Report.txt" for a file now called scan.pdf validates the stem Report with the file's
    // own extension, giving Report.pdf.
    auto validated = FilenameValidator::validate(stem, extension);
    if (!validated) {
        return {EditResult::Rejected{}};
    }
    // A change of letter case alone is not applied; the name is the user's all the same, so that no later
    // sweep renames the file again.
    if (text::foldedName(validated->filename) == text::foldedName(currentName)) {
        keepAsTheUsers_locked(*entry, currentName);
        // Typing REPORT for report.pdf ends here: no log record, no rename, and the answer counts
        // as the name asked for.
        return {EditResult::Renamed{*entry, currentName, true, {}, false}};
    }
    // Listed anew from disk rather than taken from the remembered listings, so that names added
    // meanwhile count as taken.
    std::vector<std::string> names;
    if (auto listing = m_fileSystem->contentsOfDirectory(located->parent_path())) {
        names = std::move(*listing);
    }
    const bool repaired = !validated->repairs.empty();
    const auto outcome = CollisionResolver::resolve(validated->filename, currentName, names);
    switch (outcome.kind) {
    case CollisionResolver::Outcome::unresolvable:
        // No name could be found for the file, so it keeps its present one and the journal is not
        // changed.
        return {EditResult::Refused{UndoFailure::originalNameTaken}};
    case CollisionResolver::Outcome::unchanged:
        // The same name in folded form was answered above, so here another file holds the name and the file
        // already carries its first free numbered form: not the name asked for.
        keepAsTheUsers_locked(*entry, currentName);
        return {EditResult::Renamed{*entry, currentName, false, validated->repairs, true}};
    case CollisionResolver::Outcome::free:
    case CollisionResolver::Outcome::suffixed:
    case CollisionResolver::Outcome::caseOnly:
        break;
    }
    const std::string& target = outcome.name;
    // Used twice, on the scratch entry for the log and on the real journal after the rename, so
    // that the two cannot differ. An entry whose file has its restored name keeps its undo state
    // and only takes the new name; any other is marked as edited by the user.
    const auto record = [&](RenameJournal& journal) {
        if (entry->hasRestoredName()) {
            journal.setUndoState(entryID, entry->undoState, target);
        } else {
            journal.setEditedAs(entryID, target);
        }
    };
    const auto made =
        loggedRename_locked(WriteAheadLog::Change::edit, *located, target, changed(*entry, record));
    if (!made) {
        return {EditResult::Refused{UndoFailure::historyNotSaved}};
    }
    if (!*made) {
        return {EditResult::Refused{UndoFailure::fileMissing}};
    }
    record(m_state.journal);
    const bool taken = outcome.kind == CollisionResolver::Outcome::suffixed;
    // The name is as asked only when nothing was repaired and no suffix was added. A repaired name
    // that was free gives asAsked false with taken false, and the repairs give the reason.
    return {EditResult::Renamed{*entry, target, !repaired && !taken, validated->repairs, taken}};
}

void RenameEngine::keepAsTheUsers_locked(const JournalEntry& entry, const std::string& name) {
    // An undone entry already leaves its file to the user.
    if (!entry.hasRestoredName()) {
        // No file moves here, so the journal alone changes and nothing goes to the log.
        m_state.journal.setEditedAs(entry.id, name);
    }
}

std::optional<std::filesystem::path> RenameEngine::currentURL(const Uuid& entryID) {
    std::lock_guard lock(m_mutex);
    const auto entry = m_state.journal.entry(entryID);
    if (!entry) {
        return std::nullopt;
    }
    const RegisteredFolder* registered = folder_locked(entry->folderID);
    if (!registered) {
        return std::nullopt;
    }
    // None also when the entry and its folder are known but the file is not found.
    return UndoPlanner{}.locate(*entry, registered->url, *m_fileSystem);
}

} // namespace orrinel
