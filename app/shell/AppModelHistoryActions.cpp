/*
 * Carries out what the user asks of the history: undo, redo, rename, preview, reveal and clearing.
 * Actions that change files or the journal first ask whether the application is quitting, then run
 * the engine on the serial lane, and their reply updates the notices and has the journal
 * republished and saved. Looking a file up changes nothing, so it skips the quit check and the
 * save. A refused change still republishes and saves, and a refusal because the history could not
 * be saved marks the history as not writable.
 */
#include "app/shell/AppModel.h"
#include "app/shell/FileViewer.h"
#include "app/shell/FolderAccess.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/model/Clock.h"
#include "core/model/JournalEntry.h"
#include "core/model/Signal.h"
#include "core/model/Strings.h"
#include "core/model/TelemetryReporter.h"
#include "core/model/UndoAgeBucket.h"

#include <QPointer>

#include <algorithm>
#include <variant>

namespace orrinel {

void AppModel::noteRefusal(UndoFailure failure) {
    // Renaming waits as well, and goes on once a save works again.
    if (failure == UndoFailure::historyNotSaved) {
        setHistoryWritable(false);
    }
}
namespace {

constexpr std::string_view logCategory = "shell";

// An unresolved folder gives an empty list rather than stopping the action, so the request is
// still passed on, without a folder to open.
std::vector<std::filesystem::path> accessList(const std::optional<std::filesystem::path>& url) {
    return url ? std::vector{*url} : std::vector<std::filesystem::path>{};
}

void finish(const AppModel::Then& then) {
    if (then) {
        then();
    }
}

// Says why the file did not take the typed name, and only what is true of it.
std::string renamedNotice(const RenameEngine::EditResult::Renamed& renamed, const std::string& language) {
    // The first matching reason wins: exact name, then shortening, then other repairs, then a
    // different name alone. A name both shortened and repaired otherwise is reported as shortened;
    // if it was also taken, the notice says both.
    if (renamed.asAsked) {
        return Strings::nameIsYours(language);
    }
    const auto& repairs = renamed.repairs;
    const bool shortened =
        std::find(repairs.begin(), repairs.end(), ValidatedName::Repair::truncated) != repairs.end();
    if (shortened) {
        return renamed.taken ? Strings::renamedShortenedAndTaken(renamed.name, language)
                             : Strings::renamedShortened(renamed.name, language);
    }
    if (!repairs.empty()) {
        return renamed.taken ? Strings::renamedCorrectedAndTaken(renamed.name, language)
                             : Strings::renamedCorrected(renamed.name, language);
    }
    return Strings::renamedWithDifferentName(renamed.name, language);
}

} // namespace

std::optional<std::filesystem::path> AppModel::resolvedURL(const Uuid& folderID) const {
    if (const auto found = m_resolved.find(folderID); found != m_resolved.end()) {
        return found->second;
    }
    return std::nullopt;
}

// Keeps the order of the folder list and leaves out folders that have not been resolved, so the
// result can be shorter than the list, or empty.
std::vector<std::filesystem::path> AppModel::resolvedURLs(std::optional<Uuid> folderID) const {
    std::vector<std::filesystem::path> urls;
    for (const WatchedFolder& folder : m_folders) {
        if (folderID && folder.id != *folderID) {
            continue;
        }
        if (const auto url = resolvedURL(folder.id)) {
            urls.push_back(*url);
        }
    }
    return urls;
}

// Besides answering, it runs the completion when it refuses, so a caller returns at once and must
// not call it again.
bool AppModel::quitRefuses(const Then& then) {
    // The quit path's last save may be written already: a change to a file or to the history now would be
    // lost, and a file renamed without its entry.
    if (!m_quitting) {
        return false;
    }
    finish(then);
    return true;
}

void AppModel::republishAndSaveJournal(Then then) {
    // The save writes the engine's journal as it is then, never the copy published here, so it cannot put an
    // older journal over the one a drain saved meanwhile.
    republishJournal([this, then = std::move(then)] {
        saveJournal();
        finish(then);
    });
}

void AppModel::undo(const JournalEntry& entry, Then then) {
    if (quitRefuses(then)) {
        return;
    }
    // Looked up before posting, so the lane works with a copy and does not read the model's map of
    // resolved paths.
    const auto url = resolvedURL(entry.folderID);
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, id = entry.id, url] {
            // The inner lambda captures by reference, which holds as long as withAccess calls it
            // before returning.
            return access->withAccess(accessList(url), [&] { return engine->undo(id, url); });
        },
        [this, entry, then = std::move(then)](RenameEngine::UndoResult result) {
            using R = RenameEngine::UndoResult;
            const std::string& language = m_settings.language;
            if (const auto* refused = std::get_if<R::Refused>(&result.value)) {
                noteRefusal(refused->failure);
                setRowNotice(std::string(refused->failure.undoMessage(language)), entry.id);
            } else {
                if (const auto* different = std::get_if<R::UndoneWithDifferentName>(&result.value)) {
                    setRowNotice(Strings::undoneWithDifferentName(different->name, language), entry.id);
                } else {
                    // Success under the old name clears the row's notice, so a refusal from an
                    // earlier try does not stay beside it.
                    setRowNotice(std::nullopt, entry.id);
                }
                // The age runs from the entry's time to now, read once the undo has succeeded; an
                // undo made 90 seconds after the entry is bucketed from 90.
                const auto age = UndoAgeBucket::fromSeconds(m_inputs.clock->now().secondsSince(entry.at));
                // Sent from the lane and only for an undo that took place; a refused one is not
                // counted.
                m_serialLane.post(
                    [telemetry = m_inputs.telemetry, signal = Signal::undone(entry.kind, age, entry.basis)] {
                        telemetry->noteUndo();
                        telemetry->send(signal);
                    });
            }
            republishAndSaveJournal(then);
        });
}

// Mirrors undo, with the refusal worded for a redo and no telemetry sent.
void AppModel::redo(const JournalEntry& entry, Then then) {
    if (quitRefuses(then)) {
        return;
    }
    const auto url = resolvedURL(entry.folderID);
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, id = entry.id, url] {
            return access->withAccess(accessList(url), [&] { return engine->redo(id, url); });
        },
        [this, entryID = entry.id, then = std::move(then)](RenameEngine::RedoResult result) {
            using R = RenameEngine::RedoResult;
            const std::string& language = m_settings.language;
            if (const auto* refused = std::get_if<R::Refused>(&result.value)) {
                noteRefusal(refused->failure);
                setRowNotice(std::string(refused->failure.redoMessage(language)), entryID);
            } else if (const auto* different = std::get_if<R::RedoneWithDifferentName>(&result.value)) {
                setRowNotice(Strings::redoneWithDifferentName(different->name, language), entryID);
            } else {
                setRowNotice(std::nullopt, entryID);
            }
            republishAndSaveJournal(then);
        });
}

void AppModel::rename(const JournalEntry& entry, std::string typed, Then then) {
    if (quitRefuses(then)) {
        return;
    }
    // Logs only the length, so the typed name itself stays out of the log.
    log::notice(logCategory, "rename requested, {} characters", text::graphemeCount(typed));
    const auto url = resolvedURL(entry.folderID);
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, id = entry.id, url, typed = std::move(typed)] {
            // The path only opens access here; unlike undo and redo, the engine's rename is not
            // given it and has just the entry's id to go by.
            return access->withAccess(accessList(url), [&] { return engine->rename(id, typed); });
        },
        [this, then = std::move(then)](RenameEngine::EditResult result) {
            using R = RenameEngine::EditResult;
            const std::string& language = m_settings.language;
            if (const auto* renamed = std::get_if<R::Renamed>(&result.value)) {
                log::notice(logCategory, "rename applied asAsked={}", renamed->asAsked ? 1 : 0);
                setNotice(renamedNotice(*renamed, language));
            } else if (const auto* refused = std::get_if<R::Refused>(&result.value)) {
                noteRefusal(refused->failure);
                log::notice(logCategory, "rename refused {}", refused->failure.rawValue());
                setNotice(std::string(refused->failure.undoMessage(language)));
            } else {
                // What is neither renamed nor refused is a typed text that cannot serve as a
                // filename.
                log::notice(logCategory, "rename rejected");
                setNotice(Strings::notAFilename(language));
            }
            setNoticeScope(NoticeScope::history);
            republishAndSaveJournal(then);
        });
}

// Calls found only when the engine can say where the file is now; otherwise a notice says the file
// is missing. The completion runs in both cases, after found has returned, not after whatever
// found started.
void AppModel::lookUpCurrentURL(
    const JournalEntry& entry,
    std::function<void(std::filesystem::path, std::optional<std::filesystem::path>)> found, Then then) {
    const auto url = resolvedURL(entry.folderID);
    m_serialLane.post(
        this,
        [engine = m_inputs.engine, access = m_inputs.access, id = entry.id, url] {
            return access->withAccess(accessList(url), [&] { return engine->currentURL(id); });
        },
        [this, url, found = std::move(found),
         then = std::move(then)](std::optional<std::filesystem::path> file) {
            if (!file) {
                setNotice(
                    std::string(UndoFailure(UndoFailure::fileMissing).undoMessage(m_settings.language)));
                setNoticeScope(NoticeScope::history);
            } else {
                found(*file, url);
            }
            finish(then);
        });
}

void AppModel::preview(const JournalEntry& entry, Then then) {
    lookUpCurrentURL(
        entry,
        [this](const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder) {
            if (m_fileViewer) {
                m_fileViewer->preview(file, folder, m_settings.language);
            }
        },
        std::move(then));
}

void AppModel::revealInFinder(const JournalEntry& entry, Then then) {
    lookUpCurrentURL(
        entry,
        [this, id = entry.id](const std::filesystem::path& file,
                              const std::optional<std::filesystem::path>&) {
            if (m_fileViewer) {
                // The answer may come after the model is gone, as the file manager answers in its own time.
                m_fileViewer->reveal(file, [self = QPointer<AppModel>(this), id] {
                    if (self) {
                        self->setRowNotice(Strings::folderCouldNotBeOpened(self->m_settings.language), id);
                    }
                });
            }
        },
        std::move(then));
}

void AppModel::clearHistory(Then then) {
    if (quitRefuses(then)) {
        return;
    }
    m_serialLane.post(
        this, [engine = m_inputs.engine] { engine->clearJournal(); },
        [this, then = std::move(then)] {
            // The notice is cleared from the completion, after the emptied journal has been
            // published and its save requested, so an older message does not vanish before the
            // list does.
            republishAndSaveJournal([this, then] {
                setNotice(std::nullopt);
                setNoticeScope(NoticeScope::history);
                finish(then);
            });
        });
}

} // namespace orrinel
