#include "core/engine/Eligibility.h"
#include "core/engine/PathForms.h"
#include "core/engine/ReadAhead.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/model/Clock.h"
#include "core/model/FileSystem.h"
#include "core/model/ImageDescriber.h"
#include "core/model/NameProposer.h"
#include "core/model/WriteAheadLog.h"
#include "core/naming/CaptionNamer.h"
#include "core/naming/ContentExtractor.h"
#include "core/naming/NameTemplate.h"
#include "core/naming/NamingRequest.h"
#include "core/naming/OpenedFile.h"
#include "core/naming/RenamePlanner.h"

#include <tuple>

namespace orrinel {
namespace {

// The text of a receipt or photo template: the folder's override unless blank, else the general one.
const std::string& templateText(const std::optional<std::string>& override, const std::string& general) {
    return override && !text::isBlank(*override) ? *override : general;
}

// None when it does not parse: these templates have no fallback.
std::optional<NameTemplate> optional(const NameTemplate* parsed) {
    return parsed ? std::optional<NameTemplate>(*parsed) : std::nullopt;
}

// The file's path below its watched folder: by the written paths, else by the resolved ones; none when it
// lies in neither.
std::optional<std::filesystem::path> relativePath(const std::filesystem::path& url,
                                                  const RenameEngine::RegisteredFolder& registered) {
    const std::string file = paths::standardized(url);
    for (const std::string& folder : {paths::standardized(registered.url), registered.resolvedURL}) {
        if (paths::resolvedPathIsInside(file, folder)) {
            const std::size_t start = folder.ends_with('/') ? folder.size() : folder.size() + 1;
            return std::filesystem::path(file.substr(start));
        }
    }
    return std::nullopt;
}

} // namespace

const std::vector<std::string>& RenameEngine::folderListing_locked(const std::filesystem::path& folder,
                                                                   Listing listing, bool& remembered) {
    const std::string key = paths::standardized(folder);
    // A folder whose date moved was changed by someone else since the last look.
    const auto attributes = m_fileSystem->attributes(folder);
    const std::optional<Date> modifiedAt =
        attributes ? std::optional<Date>(attributes->modifiedAt) : std::nullopt;
    if (listing == Listing::remembered) {
        if (auto known = m_state.listings.find(key);
            known != m_state.listings.end() && modifiedAt && known->second.modifiedAt == modifiedAt) {
            remembered = true;
            return known->second.names;
        }
    }
    // A few folders at a time are busy; starting over costs one listing each.
    constexpr std::size_t keptListings = 32;
    if (m_state.listings.size() >= keptListings) {
        m_state.listings.clear();
    }
    remembered = false;
    State::FolderListing& kept = m_state.listings[key];
    kept.names.clear();
    if (auto names = m_fileSystem->contentsOfDirectory(folder)) {
        kept.names = std::move(*names);
    }
    kept.modifiedAt = modifiedAt; // none: nothing to recognise the folder by, so the next look lists again
    return kept.names;
}

void RenameEngine::renamedInListing_locked(const std::filesystem::path& folder, const std::string& oldName,
                                           const std::string& newName) {
    const auto known = m_state.listings.find(paths::standardized(folder));
    if (known == m_state.listings.end()) {
        return;
    }
    const auto attributes = m_fileSystem->attributes(folder);
    if (!attributes) {
        m_state.listings.erase(known);
        return;
    }
    auto& names = known->second.names;
    std::erase(names, oldName);
    names.push_back(newName);
    // The folder's date now carries this rename; a change by someone else in the same instant goes unseen
    // here, and the rename, which never replaces, still finds the name taken and plans again.
    known->second.modifiedAt = attributes->modifiedAt;
}

std::optional<EngineOutcome> RenameEngine::processNext(const WorkConditions& conditions,
                                                       std::stop_token stop) {
    return processNext(ConditionsNow([&conditions] { return conditions; }), std::move(stop));
}

std::optional<EngineOutcome> RenameEngine::processNext(const ConditionsNow& conditionsNow,
                                                       std::stop_token stop) {
    const WorkConditions conditions = conditionsNow();
    std::optional<std::pair<std::filesystem::path, RegisteredFolder>> taken;
    std::optional<WorkQueue::Item> takenItem;
    {
        std::lock_guard lock(m_mutex);
        // While no rename can be written ahead, no file is read only to be put back; after a quit, none is
        // taken at all.
        if (m_renamingStopped || stop.stop_requested() || (m_log && !m_log->isWritable())) {
            return std::nullopt;
        }
        // A paused folder's items are passed over (and dropped): its files stay as they are.
        const RegisteredFolder* registered = nullptr;
        std::optional<WorkQueue::Item> item;
        while (!registered) {
            item = m_state.queue.next(conditions);
            if (!item) {
                return std::nullopt;
            }
            registered = folder_locked(item->folderID);
            if (!registered) {
                return std::nullopt;
            }
            if (!registered->folder.isEnabled) {
                registered = nullptr;
            }
        }
        taken.emplace(item->url, *registered);
        takenItem = std::move(item);
        ++m_state.takenOut;
    }
    auto outcome = processTaken(taken->first, taken->second, stop, &conditionsNow);
    std::lock_guard lock(m_mutex);
    --m_state.takenOut;
    if (outcome && std::holds_alternative<EngineOutcome::HistoryNotWritable>(outcome->value)) {
        // Back where it was, first in line, even when the queue filled meanwhile: its place was kept.
        m_state.queue.putBack(std::move(*takenItem));
    }
    return outcome;
}

std::vector<EngineOutcome> RenameEngine::drainAll(const WorkConditions& conditions, std::stop_token stop) {
    std::vector<EngineOutcome> outcomes;
    while (auto outcome = processNext(conditions, stop)) {
        outcomes.push_back(std::move(*outcome));
    }
    return outcomes;
}

void RenameEngine::stopRenaming() {
    std::lock_guard lock(m_mutex);
    m_renamingStopped = true;
}

std::optional<EngineOutcome> RenameEngine::process(const std::filesystem::path& url,
                                                   const RegisteredFolder& registered, std::stop_token stop) {
    return processTaken(url, registered, std::move(stop), nullptr);
}

void RenameEngine::readNextAhead(const WorkConditions& conditions, std::stop_token stop) {
    std::optional<OpenedFile> opened;
    std::string path;
    std::optional<FileAttributes> attributes;
    {
        std::lock_guard lock(m_mutex);
        if (m_renamingStopped || (m_log && !m_log->isWritable())) {
            return;
        }
        const WorkQueue::Item* item = m_state.queue.peek(conditions);
        if (!item) {
            return;
        }
        const RegisteredFolder* registered = folder_locked(item->folderID);
        if (!registered || !registered->folder.isEnabled) {
            return;
        }
        const WatchedFolder& folder = registered->folder;
        path = paths::standardized(item->url);
        auto fresh = m_fileSystem->attributes(item->url);
        if (!fresh) {
            return;
        }
        attributes = std::move(*fresh);
        // The checks its own turn makes first, less those of its history: a file read ahead for nothing
        // costs one reading; one read ahead wrongly is checked again in full before it is named.
        const auto recentNames = m_state.journal.recentNamesView(m_clock->now(), recentNameWindow);
        if (Eligibility::skipReason(*attributes, documentTemplate_locked(folder), recentNames) ||
            (!m_state.forced.contains(path) && m_state.renamed.contains(attributes->identity)) ||
            isUndecided_locked(attributes->identity) ||
            (!folder.renamesExistingFiles && attributes->modifiedAt < folder.addedAt)) {
            return;
        }
        // Through the folder as registered, as every reading: nothing outside it is read ahead either.
        const auto anchor = anchor_locked(*registered);
        const auto inside = relativePath(item->url, *registered);
        if (!anchor || !inside) {
            return;
        }
        auto file = m_fileSystem->openInside(*anchor, *inside, attributes->version());
        if (!file) {
            return;
        }
        opened = std::move(*file);
    }
    m_readAhead->start(std::move(path), attributes->version(), std::move(*opened), attributes->kind,
                       std::move(stop));
}

std::optional<EngineOutcome> RenameEngine::processTaken(const std::filesystem::path& url,
                                                        const RegisteredFolder& registered,
                                                        std::stop_token stop,
                                                        const ConditionsNow* readsAheadWhen) {
    const std::string name = url.filename().string();
    const std::string path = paths::standardized(url);
    const WatchedFolder& folder = registered.folder;

    // Checks, on fresh attributes. The attributes and the document template are never read again.
    FileAttributes attributes;
    std::optional<NameTemplate> documentTemplate;
    bool wasForced = false;
    std::optional<FolderAnchor> anchor;
    std::filesystem::path relative;
    std::optional<OpenedFile> opened;
    {
        std::lock_guard lock(m_mutex);
        m_state.quiescence.forget(path);
        auto fresh = m_fileSystem->attributes(url);
        if (!fresh) {
            return EngineOutcome::leftAlone(name, SkipReason::fileVanished);
        }
        attributes = std::move(*fresh);
        documentTemplate = documentTemplate_locked(folder);
        const auto recentNames = m_state.journal.recentNamesView(m_clock->now(), recentNameWindow);
        if (auto reason = Eligibility::skipReason(attributes, *documentTemplate, recentNames)) {
            return EngineOutcome::leftAlone(name, *reason);
        }
        const RenameJournal history = m_state.journal.entriesFor(attributes.identity);
        if (history.wasUndoneOrEdited(attributes.identity)) {
            return EngineOutcome::leftAlone(name, SkipReason::undoneByUser);
        }
        wasForced = m_state.forced.erase(path) > 0;
        if ((!wasForced && m_state.renamed.contains(attributes.identity)) ||
            isUndecided_locked(attributes.identity)) {
            return EngineOutcome::leftAlone(name, SkipReason::alreadyNamed);
        }
        if (!wasForced) {
            if (auto given = history.nameGivenTo(attributes.identity);
                given && text::sameFoldedName(*given, name)) {
                return EngineOutcome::leftAlone(name, SkipReason::alreadyNamed);
            }
        }
        if (!folder.renamesExistingFiles && attributes.modifiedAt < folder.addedAt) {
            return EngineOutcome::leftAlone(name, SkipReason::alreadyNamed);
        }
        // The file is read through the folder as registered, as it is renamed below: a folder swapped for a
        // link or another folder is access lost before a byte of what it now holds is read, and a file
        // written anew or over since its attributes were taken is left alone, its own events starting it
        // over.
        anchor = anchor_locked(registered);
        if (!anchor) {
            return EngineOutcome::folderAccessLost(folder.id);
        }
        auto inside = relativePath(url, registered);
        if (!inside) {
            return EngineOutcome::leftAlone(name, SkipReason::fileVanished);
        }
        relative = std::move(*inside);
        auto file = m_fileSystem->openInside(*anchor, relative, attributes.version());
        if (!file) {
            switch (file.error().kind) {
            case FileSystemError::Kind::folderChanged:
                return EngineOutcome::folderAccessLost(folder.id);
            case FileSystemError::Kind::permissionDenied:
                // A file that may not be read cannot be named; only a folder that can no longer be listed is
                // lost.
                if (m_fileSystem->contentsOfDirectory(registered.url)) {
                    return EngineOutcome::leftAlone(name, SkipReason::extractionFailed);
                }
                return EngineOutcome::folderAccessLost(folder.id);
            case FileSystemError::Kind::notFound:
            case FileSystemError::Kind::nameTaken:
            case FileSystemError::Kind::failed:
            case FileSystemError::Kind::fileChanged:
                break;
            }
            return EngineOutcome::leftAlone(name, SkipReason::fileVanished);
        }
        opened = std::move(*file);
    }
    auto content = [&] {
        // Read ahead while the file before it was named, when it came next and has not changed since.
        if (auto ahead = m_readAhead->take(path, attributes.version(), stop)) {
            return std::move(*ahead);
        }
        return m_extractor->extract(*opened, attributes.kind, stop);
    }();
    if (readsAheadWhen && !stop.stop_requested()) {
        readNextAhead((*readsAheadWhen)(), stop);
    }
    // A reading given up for a quit: the file keeps its name and is read again at the next start. One that
    // ended all the same goes on, and so does a model's answer that came before the quit; one the quit cut
    // short gives the file up the same way, since named without it the file would never get its name.
    if (!content && stop.stop_requested()) {
        return std::nullopt;
    }
    if (!content) {
        return EngineOutcome::leftAlone(name, SkipReason::extractionFailed);
    }
    // A photo or a screenshot may want a caption, which reads the file again: through what was opened, the
    // file that was read, whatever its path leads to by then. Any other file is closed now.
    if (!RenamePlanner::isPhoto(attributes.kind, *content) && attributes.kind != FileKind::screenshot) {
        opened.reset();
    }

    NamingRequest request;
    {
        std::lock_guard lock(m_mutex);
        request = NamingRequest::fromContent(attributes.kind, *content, documentTemplate->raw(),
                                             m_state.settings.instruction);
    }
    std::optional<RawProposal> modelProposal;
    if (auto answer = m_proposer->propose(request, stop)) {
        modelProposal = std::move(*answer);
    } else if (stop.stop_requested()) {
        return std::nullopt;
    }

    ConfidenceFloor floor = ConfidenceFloor::balanced;
    bool describesPhotos = false;
    {
        std::lock_guard lock(m_mutex);
        floor = m_state.settings.confidenceFloor;
        describesPhotos = m_state.settings.describesPhotos;
    }
    const bool captionWanted =
        RenamePlanner::isPhoto(attributes.kind, *content) ||
        (attributes.kind == FileKind::screenshot && RenamePlanner::isWeak(modelProposal, floor));
    std::optional<RawProposal> captionProposal;
    if (captionWanted && opened && describesPhotos && m_describer &&
        m_describer->availability().isAvailable()) {
        if (auto digest = m_fileSystem->digest(*opened)) {
            if (auto caption = m_describer->describe(DescribeRequest{name, *digest}, *opened, stop)) {
                captionProposal = CaptionNamer::proposal(*caption);
            } else if (stop.stop_requested()) {
                return std::nullopt;
            }
        }
    }
    opened.reset(); // read: the file is closed

    // Asked before the lock: the live clock looks the zone up on the machine.
    const RenamePlanner planner{MetadataNamer(m_clock->timeZoneId())};
    std::lock_guard lock(m_mutex);
    // Checked under the lock the rename and its entry are made under.
    if (m_renamingStopped) {
        return std::nullopt;
    }
    const Settings& settings = m_state.settings;
    RenamePlanner::Input input{
        .kind = attributes.kind,
        .content = std::move(*content),
        .proposal = std::move(modelProposal),
        .captionProposal = std::move(captionProposal),
        .generalTemplate = std::move(*documentTemplate),
        .receiptTemplate = optional(
            parsedTemplate_locked(templateText(folder.receiptTemplateOverride, settings.receiptTemplate))),
        .photoTemplate = optional(
            parsedTemplate_locked(templateText(folder.photoTemplateOverride, settings.photoTemplate))),
        .floor = settings.confidenceFloor,
        .dateStyle = settings.dateStyle,
    };
    // The listing may come from the engine's last look at the folder; if a name it missed is taken at the
    // rename, the file is planned once more against a fresh listing.
    std::optional<RenamePlan> plan;
    std::string newName;
    JournalEntry entry;
    for (const Listing listing : {Listing::remembered, Listing::fresh}) {
        bool remembered = false;
        const std::vector<std::string>& existingNames =
            folderListing_locked(url.parent_path(), listing, remembered);
        input.existingNames = existingNames;
        plan = planner.plan(input);
        if (auto reason = plan->skipReason()) {
            return EngineOutcome::leftAlone(name, *reason);
        }
        newName = *plan->newName();
        // The rename goes through the folder the file was read in, and only while the name still holds the
        // file as it was read: a folder swapped for a link or another folder is access lost, and a file
        // written anew or over under the name meanwhile is left alone, its own events starting it over.
        entry.id = Uuid::random();
        entry.folderID = folder.id;
        entry.originalName = name;
        entry.newName = newName;
        entry.at = m_clock->now();
        entry.identity = attributes.identity;
        entry.kind = attributes.kind;
        entry.basis = plan->basis.value_or(NamingBasis::filename);
        entry.confidence = plan->confidence;
        // Written down and flushed before the rename, so that a rename is never made without the means to
        // record it, whenever the program ends.
        std::optional<uint64_t> logged;
        if (m_log) {
            auto begun = m_log->begin(WriteAheadLog::Intent{
                WriteAheadLog::Change::rename, url, url.parent_path() / newName, attributes.identity, entry});
            if (!begun) {
                log::error("engine", "the rename of a file could not be written ahead ({}); renaming waits",
                           begun.error().description);
                if (wasForced) {
                    m_state.forced.insert(path); // the file goes back to the queue as it came
                }
                return EngineOutcome::historyNotWritable(name);
            }
            logged = *begun;
        }
        auto renamed = m_fileSystem->renameInside(*anchor, relative, newName, attributes.version());
        if (logged) {
            m_log->end(*logged, renamed.hasValue());
        }
        if (renamed) {
            break;
        }
        switch (renamed.error().kind) {
        case FileSystemError::Kind::nameTaken:
            m_state.listings.erase(paths::standardized(url.parent_path()));
            if (remembered) {
                continue;
            }
            return EngineOutcome::leftAlone(name, SkipReason::collisionUnresolvable);
        case FileSystemError::Kind::permissionDenied:
            // One file that may not be renamed (another user's in a sticky folder, an immutable one) leaves
            // the folder's access as it is; only a folder that can no longer be listed is lost.
            if (m_fileSystem->contentsOfDirectory(registered.url)) {
                return EngineOutcome::leftAlone(name, SkipReason::permissionLost);
            }
            return EngineOutcome::folderAccessLost(folder.id);
        case FileSystemError::Kind::folderChanged:
            return EngineOutcome::folderAccessLost(folder.id);
        case FileSystemError::Kind::notFound:
        case FileSystemError::Kind::failed:
        case FileSystemError::Kind::fileChanged:
            break;
        }
        return EngineOutcome::leftAlone(name, SkipReason::fileVanished);
    }
    renamedInListing_locked(url.parent_path(), name, newName);
    m_state.renamed.insert(attributes.identity);
    m_state.journal.record(entry);
    return EngineOutcome::renamed(std::move(entry));
}

} // namespace orrinel
