/*
 * Adds, repicks, removes and adjusts the watched folders on behalf of the user. Work on the folder
 * access and the store runs on the serial lane with copies of what it needs, and the reply updates
 * the model with the folder list the store returned. After an addition, a new location or a
 * switched enabled flag, the folders are resolved first, then watching restarts, then a sweep
 * runs; a removal and a changed template do less. The completion is handed down this chain to its
 * last step.
 */
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "core/foundation/Text.h"
#include "core/model/Clock.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Strings.h"

#include <variant>

namespace orrinel {
namespace {

// The folder's own name for a notice: the last component, trailing slashes aside.
std::string lastComponent(const std::filesystem::path& url) {
    std::filesystem::path trimmed = url;
    // A trailing slash leaves an empty filename, so the parent is taken until one appears:
    // "/home/u/Photos/" becomes "/home/u/Photos" and yields "Photos". The root check ends the loop
    // at "/", whose parent is itself; the result is then empty.
    while (trimmed.has_parent_path() && !trimmed.has_filename() && trimmed != trimmed.root_path()) {
        trimmed = trimmed.parent_path();
    }
    return trimmed.filename().string();
}

// None when the pending text is the settings' template of the same slot.
std::optional<std::string> overrideFrom(const std::string& pending, const std::string& setting) {
    // Both sides are normalised to NFC, so an é typed as one code point equals one made of e and
    // an accent, and no override is kept for a difference nobody can see.
    if (text::nfc(pending) == text::nfc(setting)) {
        return std::nullopt;
    }
    return pending;
}

// The reference points into the folder passed in and is good only as long as that folder. The
// document slot leaves the switch and shares the final return, so a value outside the enumeration
// also lands on the general template.
std::optional<std::string>& overrideOf(WatchedFolder& folder, AppModel::TemplateSlot slot) {
    switch (slot) {
    case AppModel::TemplateSlot::receipt:
        return folder.receiptTemplateOverride;
    case AppModel::TemplateSlot::photo:
        return folder.photoTemplateOverride;
    case AppModel::TemplateSlot::document:
        break;
    }
    return folder.templateOverride;
}

// What the lane answers for an addition: no folder could be made, or the store's answer.
struct MakeFailed {};
using Addition = std::variant<MakeFailed, Expected<std::vector<WatchedFolder>, OrrinelStore::StoreError>>;
using Replacement = std::optional<std::vector<WatchedFolder>>; // none: no folder could be made

void finish(const AppModel::Then& then) {
    if (then) {
        then();
    }
}

} // namespace

// Stores no folder yet: it only sets the pending one, with the templates of the current settings
// filled in; a text left unedited gives no override later if the settings stay the same. A
// cancelled picker leaves an earlier pending folder in place.
void AppModel::chooseFolder() {
    const auto picked = m_inputs.pickFolder ? m_inputs.pickFolder() : std::nullopt;
    if (!picked) {
        return;
    }
    setPendingFolder(PendingFolder{Uuid::random(), *picked, m_settings.templateText,
                                   m_settings.receiptTemplate, m_settings.photoTemplate, false});
}

void AppModel::addPendingFolder(Then then) {
    if (!m_pendingFolder) {
        finish(then);
        return;
    }
    // Taken before anything is awaited: the sheet closes, and a second confirmation finds nothing.
    const PendingFolder pending = *m_pendingFolder;
    setPendingFolder(std::nullopt);
    const Date now = m_inputs.clock->now();
    // The settings are captured by copy, so the overrides are judged against the templates at the
    // moment of confirmation, whatever changes while the lane is busy.
    m_serialLane.post(
        this,
        [access = m_inputs.access, store = m_inputs.store, pending, settings = m_settings,
         now]() -> Addition {
            auto made = access->makeFolder(pending.url, now);
            if (!made) {
                return MakeFailed{};
            }
            WatchedFolder folder = std::move(*made);
            folder.renamesExistingFiles = !pending.skipsExisting;
            folder.templateOverride = overrideFrom(pending.templateText, settings.templateText);
            folder.receiptTemplateOverride = overrideFrom(pending.receiptTemplate, settings.receiptTemplate);
            folder.photoTemplateOverride = overrideFrom(pending.photoTemplate, settings.photoTemplate);
            return store->addFolder(folder);
        },
        [this, pending, then = std::move(then)](Addition addition) {
            const std::string& language = m_settings.language;
            if (std::holds_alternative<MakeFailed>(addition)) {
                setNotice(Strings::lostAccessTo(lastComponent(pending.url), language));
                setNoticeScope(NoticeScope::folders);
                finish(then);
                return;
            }
            auto& stored = std::get<1>(addition);
            if (!stored) {
                using E = OrrinelStore::StoreError;
                const E::Case& reason = stored.error().reason;
                std::string text;
                if (const auto* limit = std::get_if<E::LimitReached>(&reason)) {
                    text = Strings::folderLimitReached(static_cast<int64_t>(limit->limit), language);
                } else if (const auto* duplicate = std::get_if<E::Duplicate>(&reason)) {
                    text = Strings::alreadyWatched(duplicate->name, language);
                } else {
                    // Reached for whatever is neither a limit nor a duplicate; std::get throws if
                    // that is not Nested, so a new store error case needs its own branch before
                    // this one.
                    text = Strings::folderInsideWatched(std::get<E::Nested>(reason).existing, language);
                }
                setNotice(std::move(text));
                setNoticeScope(NoticeScope::folders);
                finish(then);
                return;
            }
            setFolders(std::move(*stored));
            setNotice(std::nullopt);
            setNoticeScope(NoticeScope::folders);
            resolveFolders([this, then] {
                restartWatching();
                sweep(std::nullopt, RenameEngine::Sweep::ordinary, then);
            });
        });
}

void AppModel::renameExistingFiles(std::optional<WatchedFolder> folder, Then then) {
    // A folder removed since the caller took its copy ends here without a sweep. With no folder
    // given, the forced sweep is not limited to one; an id narrows it.
    if (folder &&
        std::ranges::none_of(m_folders, [&](const WatchedFolder& f) { return f.id == folder->id; })) {
        finish(then);
        return;
    }
    sweep(folder ? std::optional(folder->id) : std::nullopt, RenameEngine::Sweep::forced, std::move(then));
}

void AppModel::repickFolder(const WatchedFolder& folder, Then then) {
    const auto picked = m_inputs.pickFolder ? m_inputs.pickFolder() : std::nullopt;
    if (!picked) {
        finish(then);
        return;
    }
    replaceFolderAccess(folder, *picked, std::move(then));
}

void AppModel::replaceFolderAccess(const WatchedFolder& folder, const std::filesystem::path& picked,
                                   Then then) {
    m_serialLane.post(
        this,
        [access = m_inputs.access, store = m_inputs.store, id = folder.id, addedAt = folder.addedAt,
         picked]() -> Replacement {
            auto made = access->makeFolder(picked, addedAt);
            if (!made) {
                return std::nullopt;
            }
            // Only where the folder lies changes; what the user set for it stays as stored now.
            return store->changeFolder(id, [&made](WatchedFolder& stored) {
                stored.name = made->name;
                stored.displayPath = made->displayPath;
                stored.bookmark = made->bookmark;
            });
        },
        [this, picked, then = std::move(then)](Replacement replaced) {
            if (!replaced) {
                setNotice(Strings::lostAccessTo(lastComponent(picked), m_settings.language));
                setNoticeScope(NoticeScope::folders);
                finish(then);
                return;
            }
            setFolders(std::move(*replaced));
            setNotice(std::nullopt);
            setNoticeScope(NoticeScope::folders);
            resolveFolders([this, then] {
                restartWatching();
                sweep(std::nullopt, RenameEngine::Sweep::ordinary, then);
            });
        });
}

void AppModel::removeFolder(const Uuid& folderID, Then then) {
    m_serialLane.post(
        this, [store = m_inputs.store, folderID] { return store->removeFolder(folderID); },
        [this, folderID, then = std::move(then)](std::vector<WatchedFolder> folders) {
            setFolders(std::move(folders));
            // The id is dropped from the folders without access too, or a folder no longer in the
            // list would still be counted there.
            removeFromFoldersWithoutAccess(folderID);
            setNotice(std::nullopt);
            setNoticeScope(NoticeScope::folders);
            resolveFolders([this, then] { restartWatchingAfterRemoval(then); });
        });
}

void AppModel::setFolderEnabled(bool enabled, const WatchedFolder& folder, Then then) {
    m_serialLane.post(
        this,
        [store = m_inputs.store, id = folder.id, enabled] {
            // Changes the flag on the stored folder, not on the caller's copy, so edits made to
            // that folder meanwhile survive.
            return store->changeFolder(id, [enabled](WatchedFolder& stored) { stored.isEnabled = enabled; });
        },
        [this, then = std::move(then)](std::vector<WatchedFolder> folders) {
            setFolders(std::move(folders));
            resolveFolders([this, then] {
                restartWatching();
                sweep(std::nullopt, RenameEngine::Sweep::ordinary, then);
            });
        });
}

void AppModel::setTemplateOverride(std::optional<std::string> text, TemplateSlot slot,
                                   const WatchedFolder& folder, Then then) {
    // Text of blanks only counts as no override: "  " is trimmed to empty and becomes none, which
    // clears the slot.
    if (text) {
        text = text::trimmed(*text);
        if (text->empty()) {
            text = std::nullopt;
        }
    }
    m_serialLane.post(
        this,
        [store = m_inputs.store, id = folder.id, text, slot] {
            return store->changeFolder(id, [&](WatchedFolder& stored) { overrideOf(stored, slot) = text; });
        },
        [this, then = std::move(then)](std::vector<WatchedFolder> folders) {
            setFolders(std::move(folders));
            resolveFolders(then);
        });
}

} // namespace orrinel
