/*
 * Decides which files of the watched folders are due for a rename and puts them into the work
 * queue. Events and sweeps both end in handle_locked, which drops files that must be left alone,
 * has Quiescence watch the others until they stop changing, and then queues them. A file that is
 * still settling, or that found the queue full, keeps its sample until recheckSettling offers it
 * again. All of this state sits in m_state under m_mutex; methods ending in _locked expect the
 * caller to hold it. The per-folder counts in m_settlingWork are derived from that state and are
 * reset whenever something they rest on changes.
 */
#include "core/engine/RenameEngine.h"

#include "core/engine/Eligibility.h"
#include "core/engine/FolderRouting.h"
#include "core/engine/PathForms.h"
#include "core/engine/ReadAhead.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/model/Clock.h"
#include "core/model/FileSystem.h"
#include "core/naming/NameTemplate.h"

#include <algorithm>

namespace orrinel {

// m_state is filled by position, so a field added to or moved within it needs the same change in
// this list. The read-ahead is given m_extractor because the parameter has been moved from by
// then.
RenameEngine::RenameEngine(std::shared_ptr<FileSystem> fileSystem,
                           std::shared_ptr<ContentExtractor> extractor,
                           std::shared_ptr<NameProposer> proposer, std::shared_ptr<ImageDescriber> describer,
                           std::shared_ptr<const Clock> clock, Settings settings, RenameJournal journal,
                           double settleInterval, std::shared_ptr<WriteAheadLog> log)
    : m_fileSystem(std::move(fileSystem)), m_extractor(std::move(extractor)), m_proposer(std::move(proposer)),
      m_describer(std::move(describer)), m_clock(std::move(clock)),
      m_log(std::move(log)), m_state{Quiescence(settleInterval),
                                     WorkQueue(WorkQueue::defaultCapacity),
                                     {},
                                     std::move(journal),
                                     std::move(settings),
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     0},
      m_readAhead(std::make_unique<ReadAhead>(m_extractor)) {}

// Defined here, where ReadAhead is a complete type, as destroying m_readAhead requires.
RenameEngine::~RenameEngine() = default;

RenameJournal RenameEngine::journal() const {
    std::lock_guard lock(m_mutex);
    return m_state.journal;
}

RenamedFiles RenameEngine::renamedFiles() const {
    std::lock_guard lock(m_mutex);
    return m_state.renamed;
}

void RenameEngine::setRenamedFiles(RenamedFiles renamed) {
    std::lock_guard lock(m_mutex);
    m_state.renamed = std::move(renamed);
}

// Replaces the whole registry, then brings everything derived from it into line: the queue, the
// routes, the cached counts and the settling samples. The order matters, since the queue is
// cleaned by comparing the old registry with the new one, and the samples are routed over the new
// routes.
void RenameEngine::setFolders(const std::vector<std::pair<WatchedFolder, std::filesystem::path>>& folders) {
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<Uuid, RegisteredFolder>> registry;
    for (const auto& pair : folders) {
        const Uuid id = pair.first.id;
        RegisteredFolder registered{pair.first, pair.second, m_fileSystem->resolvedPath(pair.second),
                                    std::nullopt};
        // The identity is taken only from a real directory. When the folder is absent or is a
        // link, it stays empty and anchor_locked looks it up later.
        if (auto attributes = m_fileSystem->attributes(registered.resolvedURL);
            attributes && attributes->isDirectory && !attributes->isSymbolicLink) {
            registered.identity = attributes->identity;
        }
        auto same =
            std::find_if(registry.begin(), registry.end(), [&](const auto& e) { return e.first == id; });
        // An id listed twice keeps its first place and takes its last value, so the registry holds
        // one entry per id.
        if (same != registry.end()) {
            same->second = std::move(registered);
        } else {
            registry.emplace_back(id, std::move(registered));
        }
    }
    for (const auto& entry : m_state.folders) {
        const Uuid id = entry.first;
        const bool kept =
            std::any_of(registry.begin(), registry.end(), [&](const auto& e) { return e.first == id; });
        if (!kept) {
            m_state.queue.removeAllInFolder(id);
        }
    }
    // A paused folder's files stay as they are: what waits there is dropped, and resuming sweeps it again.
    for (const auto& [id, registered] : registry) {
        if (!registered.folder.isEnabled) {
            m_state.queue.removeAllInFolder(id);
        }
    }
    // Pointers handed out by folder_locked end here, as they point into the registry being
    // replaced.
    m_state.folders = std::move(registry);
    m_settlingWork.reset();
    m_state.routes.clear();
    // Routes follow the order of the registry, which decides between two folders whose paths are
    // equally long. The length is counted in graphemes of the standardized path, while the inside
    // test uses the resolved one.
    for (const auto& [id, registered] : m_state.folders) {
        m_state.routes.push_back(
            {id, registered.resolvedURL, text::graphemeCount(paths::standardized(registered.url))});
    }
    // Samples of a folder that is gone or paused would keep the engine busy for good.
    for (const std::string& path : m_state.quiescence.pendingPaths()) {
        const auto id = route_locked(settlingResolved_locked(path));
        const RegisteredFolder* registered = id ? folder_locked(*id) : nullptr;
        if (!registered || !registered->folder.isEnabled) {
            m_state.quiescence.forget(path);
            removeBacklogPath_locked(path);
            forgetResolved_locked(path);
        }
    }
}

// Pairs the folder's resolved path with the identity of the directory found there. `taken` may be
// older than the registry, so the entry with the same id and the same resolved path is looked up
// first and its identity is used; if there is no such entry, the one in `taken` serves. An
// identity that is still unknown is read from disk and stored in the entry, so later calls compare
// against the same directory. The result is empty when no real directory can be identified.
std::optional<FolderAnchor> RenameEngine::anchor_locked(const RegisteredFolder& taken) {
    RegisteredFolder* current = nullptr;
    for (auto& [id, registered] : m_state.folders) {
        if (id == taken.folder.id && registered.resolvedURL == taken.resolvedURL) {
            current = &registered;
        }
    }
    std::optional<FileIdentity> identity = current ? current->identity : taken.identity;
    if (!identity) {
        if (auto attributes = m_fileSystem->attributes(taken.resolvedURL);
            attributes && attributes->isDirectory && !attributes->isSymbolicLink) {
            identity = attributes->identity;
        }
        if (current) {
            current->identity = identity;
        }
    }
    if (!identity) {
        return std::nullopt;
    }
    return FolderAnchor{taken.resolvedURL, *identity};
}

void RenameEngine::applyHistoryLimit_locked() {
    m_state.journal.setLimit(m_state.settings.historyLimit);
    m_state.journal.trim();
}

void RenameEngine::setSettings(Settings settings) {
    std::lock_guard lock(m_mutex);
    m_state.settings = std::move(settings);
    applyHistoryLimit_locked();
}

void RenameEngine::setJournal(RenameJournal journal) {
    std::lock_guard lock(m_mutex);
    // Only the entries are taken over; the limit comes from the current settings, whatever the
    // given journal carried.
    m_state.journal.entries = std::move(journal.entries);
    applyHistoryLimit_locked();
}

void RenameEngine::clearJournal() {
    std::lock_guard lock(m_mutex);
    m_state.journal.clear();
}

int64_t RenameEngine::queuedCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int64_t>(m_state.queue.items().size());
}

std::set<Uuid> RenameEngine::queuedFolderIDs() const {
    std::lock_guard lock(m_mutex);
    std::set<Uuid> ids;
    for (const auto& item : m_state.queue.items()) {
        ids.insert(item.folderID);
    }
    return ids;
}

// The pointer leads into m_state.folders and holds only until setFolders replaces the registry, so
// a caller that goes on to other work copies what it needs.
const RenameEngine::RegisteredFolder* RenameEngine::folder_locked(const Uuid& id) const {
    for (const auto& [folderID, registered] : m_state.folders) {
        if (folderID == id) {
            return &registered;
        }
    }
    return nullptr;
}

// Remembers the outcome for each text, failures too: an empty optional marks a text that does not
// parse, so it is not tried again at every file. The returned pointer leads into the memo and may
// end with the next call, which can clear it.
const NameTemplate* RenameEngine::parsedTemplate_locked(std::string_view text) {
    auto& memo = m_state.parsedTemplates;
    auto found = memo.find(text);
    if (found == memo.end()) {
        // Edited templates pile up over a long session; starting over costs one parse each.
        constexpr std::size_t keptTemplates = 64;
        // With 64 texts remembered, the next unknown one empties the memo and becomes its only
        // entry.
        if (memo.size() >= keptTemplates) {
            memo.clear();
        }
        auto parsed = NameTemplate::parse(text);
        found = memo.emplace(std::string(text),
                             parsed ? std::optional<NameTemplate>(std::move(*parsed)) : std::nullopt)
                    .first;
    }
    return found->second ? &*found->second : nullptr;
}

const NameTemplate& RenameEngine::documentTemplate_locked(const WatchedFolder& folder) {
    const NameTemplate* parsed =
        parsedTemplate_locked(folder.effectiveTemplate(m_state.settings.templateText));
    return parsed ? *parsed : NameTemplate::defaultTemplate();
}

std::optional<Uuid> RenameEngine::route_locked(const std::string& resolvedFile) const {
    return FolderRouting::routeResolved(resolvedFile, m_state.routes);
}

// Prefers the resolution remembered while the file settles, so that a check over a long backlog
// does not ask the file system for each path. An unknown path is resolved but not stored here.
std::string RenameEngine::settlingResolved_locked(const std::string& path) const {
    if (const auto known = m_state.settlingResolved.find(path); known != m_state.settlingResolved.end()) {
        return known->second;
    }
    return m_fileSystem->resolvedPath(std::filesystem::path(path));
}

void RenameEngine::addBacklogPath_locked(const std::string& path) {
    // The counts are dropped only when the set really changed; otherwise each repeated event would
    // cost a new walk over all samples.
    if (m_state.backlogPaths.insert(path).second) {
        m_settlingWork.reset();
    }
}

void RenameEngine::removeBacklogPath_locked(const std::string& path) {
    if (m_state.backlogPaths.erase(path) > 0) {
        m_settlingWork.reset();
    }
}

void RenameEngine::rememberResolved_locked(const std::string& path, const std::string& resolved) {
    // try_emplace leaves an existing entry as it is, so a resolution that differs has to be
    // written separately. An equal one changes nothing and keeps the counts.
    const auto [known, added] = m_state.settlingResolved.try_emplace(path, resolved);
    if (added || known->second != resolved) {
        known->second = resolved;
        m_settlingWork.reset();
    }
}

void RenameEngine::forgetResolved_locked(const std::string& path) {
    if (m_state.settlingResolved.erase(path) > 0) {
        m_settlingWork.reset();
    }
}

// Counts the settling files per folder, leaving out those swept in as backlog. The cached counts
// hold as long as the generation of the samples is the same and nobody has reset them; the
// generation covers only paths gained or lost, so changes to the backlog set, the resolutions and
// the routes must reset them by hand. With samples a, b and c in one folder and b in the backlog,
// the count is 2.
const std::map<Uuid, int64_t>& RenameEngine::settlingWork_locked() const {
    const uint64_t generation = m_state.quiescence.pathsGeneration();
    if (m_settlingWork && m_settlingWork->samplesGeneration == generation) {
        return m_settlingWork->counts;
    }
    SettlingWork counted{generation, {}};
    // The samples, the swept-in paths and the known resolutions are all ordered by path: one walk along the
    // three finds each sample's entries without a lookup per sample.
    const auto& backlog = m_state.backlogPaths;
    const auto& resolved = m_state.settlingResolved;
    auto backlogAt = backlog.begin();
    auto resolvedAt = resolved.begin();
    for (const auto& [path, sample] : m_state.quiescence.samples()) {
        while (backlogAt != backlog.end() && *backlogAt < path) {
            ++backlogAt;
        }
        if (backlogAt != backlog.end() && *backlogAt == path) {
            continue;
        }
        while (resolvedAt != resolved.end() && resolvedAt->first < path) {
            ++resolvedAt;
        }
        const bool known = resolvedAt != resolved.end() && resolvedAt->first == path;
        // A path that lies in no registered folder is not counted.
        if (const auto id = route_locked(known ? resolvedAt->second
                                               : m_fileSystem->resolvedPath(std::filesystem::path(path)))) {
            ++counted.counts[*id];
        }
    }
    m_settlingWork = std::move(counted);
    return m_settlingWork->counts;
}

std::map<Uuid, int64_t> RenameEngine::workByFolder() const {
    std::lock_guard lock(m_mutex);
    // A copy, so that adding the queued arrivals does not alter the cached counts.
    std::map<Uuid, int64_t> work = settlingWork_locked();
    for (const auto& item : m_state.queue.arrivals()) {
        ++work[item.folderID];
    }
    return work;
}

int64_t RenameEngine::backlogCount() const {
    std::lock_guard lock(m_mutex);
    return std::ranges::distance(m_state.queue.backlog());
}

bool RenameEngine::hasWork() const {
    std::lock_guard lock(m_mutex);
    return !m_state.queue.items().empty() || !m_state.quiescence.samples().empty();
}

std::optional<double> RenameEngine::secondsUntilNextSettled() const {
    std::lock_guard lock(m_mutex);
    return m_state.quiescence.secondsUntilNextSettled(m_clock->now());
}

bool RenameEngine::hasSettledWork() const {
    std::lock_guard lock(m_mutex);
    // Both are needed: the flag says that the last pass found a settled file and no room for it,
    // and the sample shows that one is still waiting. Settled samples alone do not report work
    // here.
    return m_settledLeftForRoom && m_state.quiescence.hasSettled(m_clock->now());
}

void RenameEngine::handle(const FileEvent& event) {
    std::lock_guard lock(m_mutex);
    handle_locked(event);
}

void RenameEngine::handle_locked(const FileEvent& event) {
    if (event.kind == FileEventKind::vanished) {
        // Nothing to look at on disk.
        handle_locked(event, std::string());
        return;
    }
    handle_locked(event, m_fileSystem->resolvedPath(event.url));
}

// Takes one file from event to queue. The tests run in a fixed order, and the first that fails
// ends the matter, usually by forgetting the sample so that the file no longer counts as work.
// `resolvedFile` comes from the caller, which lets a recheck reuse a remembered resolution.
void RenameEngine::handle_locked(const FileEvent& event, const std::string& resolvedFile,
                                 Observation observation) {
    const RegisteredFolder* registered = folder_locked(event.folderID);
    if (!registered || !registered->folder.isEnabled) {
        return;
    }
    // Copies: handle may scan, and a scan comes back here.
    const WatchedFolder folder = registered->folder;
    const std::string resolvedFolder = registered->resolvedURL;
    const std::string path = paths::standardized(event.url);

    // A swept-in file counts as backlog until an arrival event names it; from then on it counts as
    // an arrival. One that is already queued is not marked, since its queue item carries its
    // origin.
    if (event.origin == WorkOrigin::backlog) {
        if (!m_state.queue.contains(event.url)) {
            addBacklogPath_locked(path);
        }
    } else {
        removeBacklogPath_locked(path);
    }

    if (event.kind == FileEventKind::vanished) {
        m_state.quiescence.forget(path);
        m_state.queue.removeAllWithURL(event.url);
        return;
    }
    if (!paths::resolvedPathIsInside(resolvedFile, resolvedFolder)) {
        // Resolved again at each settle check, as long as it points outside.
        forgetResolved_locked(path);
        return;
    }
    auto attributes = m_fileSystem->attributes(event.url);
    if (!attributes) {
        m_state.quiescence.forget(path);
        return;
    }
    // An event for a directory stands for its contents, which are scanned with the origin of the
    // event. Packages, links and hidden directories are not entered, and the directory itself
    // never keeps a sample.
    if (attributes->isDirectory) {
        if (!attributes->isPackage && !attributes->isSymbolicLink && !attributes->isHidden) {
            scanDirectory_locked(event.url, event.folderID, 0, Sweep::ordinary, event.origin);
        }
        m_state.quiescence.forget(path);
        return;
    }
    // A separate journal with this file's entries; edits go to m_state.journal, not to this one.
    const RenameJournal history = m_state.journal.entriesFor(attributes->identity);
    // A rename the user made outside the application reaches the history as an edit.
    if (auto edited = history.entryRenamedBySomeoneElse(attributes->identity, attributes->name)) {
        m_state.journal.setEditedAs(*edited, attributes->name);
        m_state.quiescence.forget(path);
        return;
    }

    // A file the engine renamed, the event of its own rename included, is never new again; a forced sweep may
    // still offer it. Asked before the name tests: it is the common case in a burst, and the cheapest.
    const bool offeredByForcedSweep = m_state.forced.contains(path);
    // A file whose logged rename of an earlier run is not decided yet may carry the name it was given: it
    // waits for that decision, which the next look at its folder makes.
    if ((!offeredByForcedSweep && m_state.renamed.contains(attributes->identity)) ||
        isUndecided_locked(attributes->identity)) {
        m_state.quiescence.forget(path);
        return;
    }

    const NameTemplate& nameTemplate = documentTemplate_locked(folder);
    const auto recentNames = m_state.journal.recentNamesView(m_clock->now(), recentNameWindow);
    if (Eligibility::skipReason(*attributes, nameTemplate, recentNames)) {
        if (!text::isValidUtf8(attributes->name)) {
            log::debug("engine", "left alone, the name is not UTF-8: {}", text::nfc(attributes->name));
        }
        // Not eligible yet (empty, still downloading): the file keeps its sample while its events come in. At
        // a recheck it loses it: any change that could make it eligible brings an event of its own, and a
        // sample kept for a file that stays as it is would keep the engine busy for good.
        if (observation == Observation::recheck) {
            m_state.quiescence.forget(path);
            removeBacklogPath_locked(path);
        }
        return;
    }
    // Not lifted by a forced sweep either: a name the user restored or chose stays.
    if (history.wasUndoneOrEdited(attributes->identity)) {
        m_state.quiescence.forget(path);
        return;
    }
    // The file still bears the name it was given, compared in folded form, so there is nothing to
    // do unless a forced sweep asks for it.
    if (!offeredByForcedSweep) {
        if (auto given = history.nameGivenTo(attributes->identity);
            given && text::sameFoldedName(*given, attributes->name)) {
            m_state.quiescence.forget(path);
            return;
        }
    }
    // Where existing files are to be left alone, the modification date decides: for a folder added
    // at 12:00, a file changed at 11:59 is passed over and one changed at 12:00 goes on.
    if (!folder.renamesExistingFiles && attributes->modifiedAt < folder.addedAt) {
        m_state.quiescence.forget(path);
        return;
    }
    // The first look at a file only starts its wait, so with a positive interval a second look is
    // needed. With an interval of 5 seconds, a file first seen at 0 and found changed at 3 is
    // settled at 8 at the earliest.
    const QuiescenceState state =
        m_state.quiescence.observe(path, attributes->size, attributes->modifiedAt, m_clock->now());
    if (!state.isSettled()) {
        rememberResolved_locked(path, resolvedFile);
        return;
    }
    // A full queue takes no more: the file keeps its settled sample and the next settle check offers it
    // again, so a burst larger than the queue is renamed whole instead of pushing its earliest files out. A
    // file taken out for processing keeps its place, which it takes again when its rename cannot be recorded.
    if (static_cast<int64_t>(m_state.queue.items().size()) + m_state.takenOut >= m_state.queue.capacity()) {
        rememberResolved_locked(path, resolvedFile);
        // Lets hasSettledWork report that another check is worth making once the queue has room.
        m_settledLeftForRoom = true;
        return;
    }
    // The file passes from the samples to the queue under one lock, so hasWork never sees it in
    // neither. Its remembered resolution stays until recheckSettling clears it away.
    m_state.queue.enqueue(WorkQueue::Item{event.folderID, event.url, m_clock->now(), event.origin});
    m_state.quiescence.forget(path);
    removeBacklogPath_locked(path);
}

// Offers each sampled file to handle_locked again, as no further event may come for a file that
// has stopped changing. pendingPaths returns a list of its own, so samples can be forgotten during
// the walk.
void RenameEngine::recheckSettling() {
    std::lock_guard lock(m_mutex);
    // Cleared before the walk: a file that again finds the queue full sets it anew.
    m_settledLeftForRoom = false;
    for (const std::string& path : m_state.quiescence.pendingPaths()) {
        const std::filesystem::path url(path);
        const std::string resolvedFile = settlingResolved_locked(path);
        const auto folderID = route_locked(resolvedFile);
        if (!folderID) {
            // Its folder is gone.
            m_state.quiescence.forget(path);
            removeBacklogPath_locked(path);
            continue;
        }
        // The event is made up here, so its origin must come from the backlog set; passed as an
        // arrival, a swept-in file would lose its mark in handle_locked.
        const WorkOrigin origin =
            m_state.backlogPaths.contains(path) ? WorkOrigin::backlog : WorkOrigin::arrival;
        handle_locked(FileEvent{*folderID, url, FileEventKind::changed, m_clock->now(), origin}, resolvedFile,
                      Observation::recheck);
    }
    // Resolutions are of use only while a file has a sample; those of files queued or forgotten
    // since go here, which keeps the map from growing.
    if (std::erase_if(m_state.settlingResolved, [this](const auto& entry) {
            return !m_state.quiescence.samples().contains(entry.first);
        }) > 0) {
        m_settlingWork.reset();
    }
}

// Scans one folder, or each enabled one when no id is given. What it finds enters as backlog, so
// the per-folder counts of arrivals leave it out.
void RenameEngine::sweep(std::optional<Uuid> folderID, Sweep kind) {
    std::lock_guard lock(m_mutex);
    // A copy: scanning must not walk a registry that a handled event could change.
    const auto folders = m_state.folders;
    for (const auto& [id, registered] : folders) {
        if (!registered.folder.isEnabled || (folderID && *folderID != id)) {
            continue;
        }
        scanDirectory_locked(registered.url, id, 0, kind, WorkOrigin::backlog);
    }
}

void RenameEngine::scanDirectory(const std::filesystem::path& directory, const Uuid& folderID, int depth,
                                 Sweep kind, WorkOrigin origin) {
    std::lock_guard lock(m_mutex);
    scanDirectory_locked(directory, folderID, depth, kind, origin);
}

void RenameEngine::scanDirectory_locked(const std::filesystem::path& directory, const Uuid& folderID,
                                        int depth, Sweep kind, WorkOrigin origin) {
    // A directory at maxScanDepth is still listed; those one level below it are not.
    if (depth > maxScanDepth) {
        return;
    }
    auto names = m_fileSystem->contentsOfDirectory(directory);
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        const std::filesystem::path child = directory / name;
        auto attributes = m_fileSystem->attributes(child);
        // A child that went away since the listing, or cannot be read, is passed over without
        // ending the scan.
        if (!attributes) {
            continue;
        }
        if (!attributes->isDirectory || attributes->isPackage || attributes->isSymbolicLink ||
            attributes->isHidden) {
            // Marked before the call below, because handle_locked looks the path up in this set to
            // let files through that were renamed before. The key must be the standardized path,
            // as it is there.
            if (kind == Sweep::forced) {
                m_state.forced.insert(paths::standardized(child));
            }
            handle_locked(FileEvent{folderID, child, FileEventKind::appeared, m_clock->now(), origin});
        } else {
            // Descends here rather than through handle_locked, which would start again at depth 0
            // and so lose the limit.
            scanDirectory_locked(child, folderID, depth + 1, kind, origin);
        }
    }
}

} // namespace orrinel
