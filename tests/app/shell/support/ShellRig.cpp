/*
 * Provides doubles that can be stopped midway and a rig that builds the app model over them, so a
 * test can look at the shell during an extraction, a folder body or a journal write. At each gate
 * the test sets a hold, a worker blocks on a condition variable, and a release wakes it.
 * ShellRig::make wires the doubles together and copies values such as settleInterval and
 * seedFolder, so these have to be set before it. The rig's destructor opens the gates before it
 * ends the model.
 */
#include "ShellRig.h"

#include "QtApplication.h"
#include "core/model/FileEventStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace orrinel::testing {

Expected<ExtractedContent, ExtractionError> GatedExtractor::extract(const OpenedFile& file, FileKind,
                                                                    std::stop_token stop) {
    const std::string name = file.url().filename().string();
    {
        std::unique_lock lock(m_mutex);
        // Recorded before the wait, so waitForArrival also sees a file that is held.
        m_arrived.push_back(name);
        m_changed.notify_all();
        const auto released = [&] { return !m_held.contains(name); };
        // Looked up once, on arrival: marking a name stoppable while it already waits plainly does
        // not change that wait.
        if (!m_stoppable.contains(name)) {
            m_changed.wait(lock, released);
        } else if (!m_changed.wait(lock, stop, released)) {
            // The wait returns the predicate's value, so this is reached only when the stop came
            // while the name was still held; a file released by then yields its content.
            return unexpected(ExtractionError::unreadable("stopped"));
        }
    }
    ExtractedContent content;
    content.sourceFilename = name;
    content.text = "Acme Corporation\nInvoice\nTotal CHF 120.00";
    content.pageCount = 1;
    return content;
}

void GatedExtractor::hold(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_held.insert(name);
}

void GatedExtractor::holdStoppable(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_held.insert(name);
    m_stoppable.insert(name);
}

// Clears both marks, so a later plain hold of the same name ignores the stop again. A name that is
// not held is left as it is.
void GatedExtractor::release(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_held.erase(name);
    m_stoppable.erase(name);
    m_changed.notify_all();
}

// Arrivals are never taken off the list, so a name extracted earlier satisfies this at once; it
// cannot tell a second extraction from the first.
bool GatedExtractor::waitForArrival(const std::string& name, std::chrono::milliseconds limit) {
    // The GUI thread keeps delivering while it waits, as the shell's steps need it.
    return processEventsUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            return std::find(m_arrived.begin(), m_arrived.end(), name) != m_arrived.end();
        },
        limit);
}

std::vector<std::string> GatedExtractor::extracted() const {
    std::lock_guard lock(m_mutex);
    return m_arrived;
}

Expected<RawProposal, ProposalError> ScriptedProposer::propose(const NamingRequest&, std::stop_token) {
    // One atomic step, so concurrent calls never share a number; the first title is "Invoice 1".
    const int n = ++m_count;
    return RawProposal({{NameToken::sender, "Acme"}, {NameToken::title, "Invoice " + std::to_string(n)}}, 0.9,
                       NamingBasis::model);
}

FileEventStream ControlledWatcher::events(const std::vector<WatchedFolder>& folders) {
    auto parts = FileEventStream::make();
    std::lock_guard lock(m_mutex);
    // Counted from 1 before the folders are added, so the first stream logs "start 1" and later
    // "stop 1".
    const std::size_t number = m_selections.size() + 1;
    m_selections.push_back(folders);
    m_log.push_back("start " + std::to_string(number));
    // Holds the watcher by plain pointer, so the watcher has to outlive the streams it gave out.
    parts.continuation.onTermination([this, number] {
        std::lock_guard lock(m_mutex);
        m_log.push_back("stop " + std::to_string(number));
    });
    m_current = parts.continuation;
    return std::move(parts.stream);
}

bool ControlledWatcher::yield(FileEvent event) {
    std::optional<FileEventStream::Continuation> current;
    {
        // Copied out so that the mutex is free during the yield: the termination handler takes the
        // same mutex and would deadlock if it ran inside that call.
        std::lock_guard lock(m_mutex);
        current = m_current;
    }
    return current && current->yield(std::move(event));
}

std::vector<std::string> ControlledWatcher::log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<std::vector<WatchedFolder>> ControlledWatcher::selections() const {
    std::lock_guard lock(m_mutex);
    return m_selections;
}

// Looks by id in urls first, then by display path among the folders made here; anything else is an
// error. A refreshed bookmark comes back only for a folder found in urls.
Expected<FolderAccess::Resolved, FolderAccess::BookmarkError>
ScriptedFolderAccess::resolve(const WatchedFolder& folder) {
    const auto url = urls.find(folder.id);
    if (url == urls.end()) {
        if (made.contains(folder.displayPath)) {
            return Resolved{folder.displayPath, std::nullopt};
        }
        return unexpected(BookmarkError::couldNotResolve("refused by the test"));
    }
    Resolved resolved{url->second, std::nullopt};
    if (const auto fresh = refreshed.find(folder.id); fresh != refreshed.end()) {
        resolved.refreshed = fresh->second;
    }
    return resolved;
}

Expected<WatchedFolder, FolderAccess::BookmarkError>
ScriptedFolderAccess::makeFolder(const std::filesystem::path& url, Date addedAt) {
    if (unbookmarkable.contains(url)) {
        return unexpected(BookmarkError::couldNotResolve("refused by the test"));
    }
    WatchedFolder folder;
    // New on each call, so making a folder twice from one path gives two folders with different
    // ids.
    folder.id = Uuid::random();
    folder.name = url.filename().string();
    folder.displayPath = url.string();
    // A single byte will do, as resolve never reads the bookmark.
    folder.bookmark = {1};
    folder.addedAt = addedAt;
    folder.renamesExistingFiles = true;
    made.insert(url.string());
    return folder;
}

void ScriptedFolderAccess::holdNextBody() {
    std::lock_guard lock(m_mutex);
    m_holdNext = true;
}

// Frees the body waiting now; a hold that is armed but not yet met stays armed for the next body.
void ScriptedFolderAccess::releaseBody() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
}

bool ScriptedFolderAccess::waitForHeldBody(std::chrono::milliseconds limit) {
    return processEventsUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            // Set by the body itself once it stops, so arming a hold alone does not satisfy the
            // wait.
            return m_holding;
        },
        limit);
}

void ScriptedFolderAccess::runWithAccess(const std::vector<std::filesystem::path>&,
                                         const std::function<void()>& body) {
    {
        std::unique_lock lock(m_mutex);
        if (m_holdNext) {
            // Used up before the wait, so one call of holdNextBody stops one body and others pass
            // meanwhile.
            m_holdNext = false;
            m_holding = true;
            m_changed.wait(lock, [&] { return !m_holding; });
        }
    }
    // Counted after the gate and before the body runs, so a held body is not in the number yet.
    ++bodies;
    body();
}

Expected<void, StorageError> GatedFileStorage::write(std::string_view bytes, std::string_view name) {
    {
        std::unique_lock lock(m_mutex);
        // True only if writes are held at this moment; the notify below then wakes
        // waitForHeldWrite. A free write sets false and passes straight through.
        m_waiting = m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_holding; });
        m_waiting = false;
    }
    // Runs without the mutex, so a slow write does not block the test's calls to this object.
    auto written = m_files->write(bytes, name);
    std::lock_guard lock(m_mutex);
    // Counts a failed write as well, once it has ended.
    ++m_writes[std::string(name)];
    return written;
}

void GatedFileStorage::holdWrites() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

void GatedFileStorage::releaseWrites() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
}

// Blocks the calling thread without pumping events, unlike the other waits here, so the write has
// to come from another thread and need nothing more from the GUI thread.
bool GatedFileStorage::waitForHeldWrite(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_waiting; });
}

int GatedFileStorage::writes(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_writes.find(name);
    return found == m_writes.end() ? 0 : found->second;
}

ShellRig::ShellRig() = default;

ShellRig::~ShellRig() {
    // Nothing may stay held, or the model's lanes could not end.
    if (journalFiles) {
        // There is no storage to release when make() never ran.
        journalFiles->releaseWrites();
    }
    // A waiting extraction has already recorded its name, so the list covers each file waiting
    // now. It is a copy, which lets release take the mutex inside the loop.
    for (const std::string& name : extractor->extracted()) {
        extractor->release(name);
    }
    access->releaseBody();
    model.reset();
}

WatchedFolder ShellRig::addFolder(const std::string& path, bool enabled) {
    // Dereferenced unchecked: the path must not be in unbookmarkable.
    auto folder = *access->makeFolder(path, Date{1000});
    access->made.erase(path); // resolves by its id, as long as the test keeps it in urls
    folder.isEnabled = enabled;
    access->urls[folder.id] = path;
    // Added and taken away again, so no placeholder is left for a sweep to find.
    fileSystem->addFile(".keep", path, 1, Date{1000}, "");
    fileSystem->removeFile(".keep", path);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(store->addFolder(folder));
    return folder;
}

std::filesystem::path ShellRig::seed(const std::string& folder, const std::string& name) {
    return fileSystem->addFile(name, folder, 1200, Date{700000000}, "%PDF invoice");
}

// Polls because yield returns false until the shell has started a stream. The first accepted yield
// ends the polling, so the event goes in once, stamped with the clock's time at that try.
bool ShellRig::announce(const WatchedFolder& folder, const std::filesystem::path& url) {
    return wait([&] {
        return watcher->yield(
            FileEvent{folder.id, url, FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
    });
}

void ShellRig::storeSettings(const std::function<void(Settings&)>& change) {
    Settings settings = store->settings();
    change(settings);
    store->setSettings(settings);
}

AppModel& ShellRig::make() {
    // The gate sits between the journal store and the files, so holdWrites stalls the journal's
    // saves and nothing else that uses the files.
    journalFiles = std::make_shared<GatedFileStorage>(files);
    journalStore = std::make_shared<JournalStore>(journalFiles, HistoryLimit::fiveHundred, *clock);
    // The engine is built with default Settings and an empty journal, whatever the store and the
    // files hold; it shares the log of the journal store.
    engine = std::make_shared<RenameEngine>(engineFileSystem ? engineFileSystem : fileSystem, extractor,
                                            proposer, nullptr, clock, Settings{}, RenameJournal{},
                                            settleInterval, journalStore->log());
    telemetry = std::make_shared<TelemetryReporter>(sink, clock, true);
    AppModel::Inputs inputs;
    inputs.store = store;
    inputs.journalStore = journalStore;
    inputs.engine = engine;
    inputs.watcher = watcher;
    inputs.access = access;
    inputs.proposer = proposer;
    inputs.clock = clock;
    inputs.telemetry = telemetry;
    inputs.loginItem = std::make_shared<LoginItem>(loginService, "Orrinel");
    inputs.scheduler = scheduler;
    inputs.seedFolder = seedFolder;
    inputs.suppressFirstRunNotice = suppressFirstRunNotice;
    inputs.fixedConditions = fixedConditions;
    inputs.powerProbe = powerProbe;
    inputs.pickFolder = [this]() -> std::optional<std::filesystem::path> {
        // Rises even when the picks are used up, so cancelled picks count too: with two picks the
        // third call gets index 2, and 2 < 2 fails, giving none.
        const auto next = static_cast<std::size_t>(pickCount++);
        return next < picks.size() ? picks[next] : std::nullopt;
    };
    inputs.makeDownloader =
        [this](ModelDownloadService::StateCallback callback) -> std::shared_ptr<ModelDownloadService> {
        // Read when the model asks for a downloader, not when make() runs, as are the initial
        // state and the script.
        if (!makesDownloader) {
            return nullptr;
        }
        // Also kept in the rig, so the test can reach the very downloader the model uses.
        downloader =
            std::make_shared<ScriptedModelDownloader>(std::move(callback), downloaderInitial, downloadScript);
        return downloader;
    };
    inputs.prepareExtraction = prepareExtraction;
    model = std::make_unique<AppModel>(std::move(inputs));
    return *model;
}

bool ShellRig::startAndWait() {
    // Keeps a model the test has already made, along with whatever it did to it.
    if (!model) {
        make();
    }
    bool started = false;
    model->start([&started] { started = true; });
    return wait([&] { return started; });
}

void ShellRig::startHeld() {
    if (!model) {
        make();
    }
    model->start();
}

// Reads the files past the gate, so a held write neither blocks this nor shows in the number.
std::size_t ShellRig::storedEntries() const {
    // A second store over the same files reads what the first one wrote.
    return JournalStore(files, HistoryLimit::fiveHundred, *clock).journal().count();
}

bool ShellRig::wait(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return processEventsUntil(condition, limit);
}

// Takes the full time in every case, so wait is quicker where there is a condition to look for.
void ShellRig::settle(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

int ShellRig::count(const Signal& signal) const {
    const auto signals = sink->signals();
    return static_cast<int>(std::count(signals.begin(), signals.end(), signal));
}

} // namespace orrinel::testing
