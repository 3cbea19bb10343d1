/*
 * Downloads the catalog's files into one folder on a background thread and records finished ones
 * in manifest.json, so a later start skips them. start spawns run, which fetches the listing at
 * most once and passes each missing file to downloadFile; there the bytes are hashed on their way
 * into a ".part" file, renamed only once the digest matches. m_operations serialises start, cancel
 * and delete, while m_mutex covers the generation, the task and each state callback. An operation
 * takes m_operations first; the worker takes only m_mutex, so it can be joined while m_operations
 * is held.
 */
#include "adapters/vlm/ModelDownloader.h"

#include "adapters/vlm/HubFileCheck.h"
#include "core/foundation/Json.h"
#include "core/foundation/Log.h"
#include "platform/digest/Sha256.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ChunkedReader.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/XdgDirectories.h"
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orrinel {
namespace {

using PlatformError = VLMDownloadFailure::PlatformError;

VLMDownloadFailure posixFailure(int code) {
    return VLMDownloadFailure::classify({PlatformError::Domain::posix, code});
}

VLMDownloadFailure httpFailure(const HttpFailure& error) {
    if (error.transferCode != 0) {
        return VLMDownloadFailure::classify({PlatformError::Domain::transfer, error.transferCode});
    }
    return VLMDownloadFailure::other;
}

// The error_code overload keeps a file system error from throwing, which on the download thread
// would end the process; such a path counts as missing.
bool fileExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::string ModelDownloader::Manifest::toJson() const {
    json::OrderedValue value;
    value["revision"] = revision;
    value["verified"] = verified;
    value["ready"] = ready;
    // A failed dump becomes an empty string, which writeManifest takes as "write nothing", leaving
    // the stored record as it was.
    return json::dump(value).value_or(std::string());
}

// Strict on purpose of the callers: one wrong member or one name that is not a string rejects the
// whole record, and readManifest then starts from an empty one.
std::optional<ModelDownloader::Manifest> ModelDownloader::Manifest::fromJson(std::string_view text) {
    const auto value = json::parse(text);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    auto revision = json::string(*value, "revision");
    const json::Value* verified = json::field(*value, "verified");
    const auto ready = json::boolean(*value, "ready");
    if (!revision || !verified || !verified->is_array() || !ready) {
        return std::nullopt;
    }
    Manifest manifest{std::move(*revision), {}, *ready};
    for (const json::Value& name : *verified) {
        if (!name.is_string()) {
            return std::nullopt;
        }
        manifest.verified.push_back(name.get<std::string>());
    }
    return manifest;
}

ModelDownloader::ModelDownloader(VLMModelCatalog catalog, std::filesystem::path directory,
                                 StateCallback onState, Options options)
    : m_catalog(std::move(catalog)), m_directory(std::move(directory)), m_onState(std::move(onState)),
      m_options(std::move(options)) {}

ModelDownloader::ModelDownloader(VLMModelCatalog catalog, std::filesystem::path directory,
                                 StateCallback onState, std::string hubBaseURL)
    : ModelDownloader(std::move(catalog), std::move(directory), std::move(onState),
                      Options{std::move(hubBaseURL), std::chrono::seconds(60), {}}) {}

// Waits for a running operation, then for the thread, because run uses the members that are about
// to be destroyed.
ModelDownloader::~ModelDownloader() {
    std::lock_guard operations(m_operations);
    stopTask();
}

std::filesystem::path ModelDownloader::modelDirectory(const std::filesystem::path& base,
                                                      const VLMModelCatalog& catalog) {
    // A "/" left in the id would nest folders: "a/b" becomes the single folder "a--b".
    std::string folder;
    for (std::size_t at = 0; at < catalog.id.size(); ++at) {
        if (catalog.id[at] == '/') {
            folder += "--";
        } else {
            folder += catalog.id[at];
        }
    }
    return base / "Models" / folder;
}

ModelDownloader::Manifest ModelDownloader::readManifest(const std::filesystem::path& directory,
                                                        const VLMModelCatalog& catalog) {
    std::string text;
    // readWholeFile returns an error, so the negation means the text was read.
    if (!platform::readWholeFile((directory / "manifest.json").string(), text)) {
        if (auto manifest = Manifest::fromJson(text); manifest && manifest->revision == catalog.revision) {
            return *manifest;
        }
    }
    // A record of another revision is dropped whole, since its verified names speak of other
    // content; with an empty list, run fetches every file again.
    return Manifest{catalog.revision, {}, false};
}

bool ModelDownloader::isReady(const std::filesystem::path& directory, const VLMModelCatalog& catalog) {
    std::string text;
    if (platform::readWholeFile((directory / "manifest.json").string(), text)) {
        return false;
    }
    const auto manifest = Manifest::fromJson(text);
    if (!manifest || manifest->revision != catalog.revision || !manifest->ready) {
        return false;
    }
    // The ready flag alone is not enough, as a file may have been removed since it was written.
    // Only presence is tested; nothing is hashed again.
    return std::all_of(catalog.files.begin(), catalog.files.end(),
                       [&](const VLMModelCatalog::File& file) { return fileExists(directory / file.name); });
}

std::string ModelDownloader::hexDigest(const std::array<uint8_t, 32>& digest) {
    return Sha256::hex(digest);
}

// Judged from the folder alone and without a lock, so it never answers downloading or verifying,
// even while the thread is at work.
VLMModelState ModelDownloader::currentState() const {
    return isReady(m_directory, m_catalog) ? VLMModelState::ready() : VLMModelState::idle();
}

double ModelDownloader::fraction(int64_t bytes) const {
    // The lower bound of 1 keeps an empty catalog from dividing by zero. With 200 bytes in the
    // catalog, 50 give 0.25.
    return static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(m_catalog.totalBytes(), 1));
}

// Walks the catalog rather than the manifest, so a name recorded twice counts once and a name
// outside the catalog counts nothing. Bytes waiting in a partial file are not included.
double ModelDownloader::progress() const {
    const Manifest manifest = readManifest(m_directory, m_catalog);
    int64_t verified = 0;
    for (const VLMModelCatalog::File& file : m_catalog.files) {
        if (contains(manifest.verified, file.name)) {
            verified += file.bytes;
        }
    }
    return fraction(verified);
}

void ModelDownloader::start() {
    std::lock_guard operations(m_operations);
    std::optional<Task> ended;
    {
        std::lock_guard lock(m_mutex);
        // A task that made its final report is still held here until someone joins it; the
        // finished flag lets a new start take its place.
        if (m_running && !m_running->finished) {
            return;
        }
        ended = std::move(m_running);
        // Moving from an optional leaves it engaged, so it has to be emptied explicitly.
        m_running.reset();
    }
    if (ended) {
        ended->thread.join(); // it has made its last report and is leaving
    }
    // Read after the old thread was joined, so nothing is writing the manifest at this point.
    const double stored = progress();
    std::lock_guard lock(m_mutex);
    // The new number is handed to the thread and must equal m_generation for each of its reports;
    // raising it shuts out earlier tasks.
    const uint64_t generation = ++m_generation;
    if (m_onState) {
        m_onState(VLMModelState::downloading(stored));
    }
    // The thread's first report waits for this lock, so it always comes after the one above.
    m_running.emplace();
    m_running->generation = generation;
    m_running->thread = std::jthread([this, generation](std::stop_token stop) { run(stop, generation); });
}

// The caller holds m_operations, so no new task can appear meanwhile. The task is moved out under
// m_mutex but joined after its release: the worker may be waiting for that mutex in
// reportFromTask, and joining under it would deadlock.
void ModelDownloader::stopTask() {
    std::optional<Task> old;
    {
        std::lock_guard lock(m_mutex);
        ++m_generation; // whatever the old task still tries to report is dropped from here on
        old = std::move(m_running);
        m_running.reset();
    }
    if (old) {
        old->thread.request_stop();
        old->thread.join();
    }
}

void ModelDownloader::cancel() {
    std::lock_guard operations(m_operations);
    stopTask();
    if (const auto names = platform::listDirectory(m_directory.string())) {
        for (const std::string& name : *names) {
            // The name must be longer than the suffix itself: "a.part" has six characters and
            // goes, a bare ".part" has five and stays. Finished files and the manifest are kept,
            // so a later start goes on from them.
            if (name.size() > 5 && name.ends_with(".part")) {
                platform::removeFileIfPresent((m_directory / name).string());
            }
        }
    }
    // A cancel that comes after the last file was recorded finds a complete model and must not
    // call it idle.
    report(isReady(m_directory, m_catalog) ? VLMModelState::ready() : VLMModelState::idle());
}

void ModelDownloader::deleteDownload() {
    std::lock_guard operations(m_operations);
    stopTask();
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
    report(VLMModelState::idle());
}

// For the operations themselves, which call it after stopTask, so no worker report can follow. The
// callback runs under m_mutex; if it called start or cancel, it would wait for locks its own
// caller holds.
void ModelDownloader::report(const VLMModelState& state) {
    std::lock_guard lock(m_mutex);
    if (m_onState) {
        m_onState(state);
    }
}

// The test and the callback share one hold of m_mutex. stopTask raises the generation under the
// same mutex, so a report is either complete before that or dropped, never made afterwards.
void ModelDownloader::reportFromTask(uint64_t generation, const std::stop_token& stop,
                                     const VLMModelState& state, bool finishing) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation || stop.stop_requested()) {
        return;
    }
    // The generation matched, so m_running is the calling task. The flag is set along with the
    // last report, and the thread takes m_mutex no more after it.
    if (finishing && m_running) {
        m_running->finished = true;
    }
    if (m_onState) {
        m_onState(state);
    }
}

void ModelDownloader::writeManifest(const Manifest& manifest) const {
    platform::makeDirectories(m_directory.string());
    const std::string text = manifest.toJson();
    if (text.empty()) {
        return;
    }
    platform::writeFileAtomically((m_directory / "manifest.json").string(), text);
}

// Cuts off as many characters as the catalog's hub address has, without comparing them, so the URL
// must begin with that address. With the default options the result equals the input.
std::string ModelDownloader::onHub(const std::string& catalogURL) const {
    // The catalog builds the path under its hub; only the hub's address is ours to choose.
    return m_options.hubBaseURL + catalogURL.substr(VLMModelCatalog::hubBaseURL.size());
}

Expected<HubFileListing, VLMDownloadFailure> ModelDownloader::fetchListing(const Manifest& manifest,
                                                                           std::stop_token stop) const {
    HttpRequest request;
    request.url = onHub(m_catalog.listingURL());
    request.followRedirects = true;
    request.connectTimeout = m_options.requestTimeout;
    request.idleTimeout = m_options.requestTimeout;
    // 4 << 20 is 4194304 bytes.
    request.maxResponseBytes = 4 << 20; // a few hundred bytes per file; model repositories hold few
    const auto response = performHttp(request, stop);
    if (!response) {
        return unexpected(httpFailure(response.error()));
    }
    // An answer with an error status still counts as a response, so the status is tested apart
    // from the transfer. It carries no platform code and is reported as other.
    if (response->status < 200 || response->status > 299) {
        log::notice("captionmodel", "The hub answered {} to the listing of {} at {}.", response->status,
                    m_catalog.id, m_catalog.revision);
        return unexpected(VLMDownloadFailure::other);
    }
    auto listing = HubFileListing::fromJson(response->body);
    if (!listing) {
        log::notice("captionmodel", "The hub's listing of {} at {} is not a JSON array.", m_catalog.id,
                    m_catalog.revision);
        return unexpected(VLMDownloadFailure::other);
    }
    // Checked before any byte is fetched: half a gigabyte should not arrive only to be refused.
    for (const VLMModelCatalog::File& file : m_catalog.files) {
        // The same test as in run: a file that will be skipped there needs no digest, so its
        // absence from the listing does not stop the download.
        const bool done = contains(manifest.verified, file.name) && fileExists(m_directory / file.name);
        if (!done && !listing->digest(file.name)) {
            log::notice("captionmodel", "The hub's listing of {} at {} gives no digest for \"{}\".",
                        m_catalog.id, m_catalog.revision, file.name);
            return unexpected(VLMDownloadFailure::other);
        }
    }
    return std::move(*listing);
}

// The body of the download thread. It ends in one of two ways: with a finishing report, or
// silently once a stop was requested. It works on its own copy of the manifest and stores it after
// each file.
void ModelDownloader::run(std::stop_token stop, uint64_t generation) {
    Manifest manifest = readManifest(m_directory, m_catalog);
    // Counts as progress() does, so the thread goes on from the share that start reported.
    int64_t done = 0;
    for (const VLMModelCatalog::File& file : m_catalog.files) {
        if (contains(manifest.verified, file.name)) {
            done += file.bytes;
        }
    }
    std::optional<HubFileListing> listing; // fetched before the first file that needs fetching
    for (const VLMModelCatalog::File& file : m_catalog.files) {
        if (stop.stop_requested()) {
            return;
        }
        // Both are needed: a file without a record may be unchecked, and a record without its file
        // is stale.
        if (contains(manifest.verified, file.name) && fileExists(m_directory / file.name)) {
            continue;
        }
        // When every file is in place, no request is made at all and the run goes straight to
        // verifying.
        if (!listing) {
            auto fetched = fetchListing(manifest, stop);
            if (stop.stop_requested()) {
                return;
            }
            if (!fetched) {
                reportFromTask(generation, stop, VLMModelState::failed(fetched.error()), true);
                return;
            }
            listing = std::move(*fetched);
        }
        const HubFileDigest* expected = listing->digest(file.name);
        if (!expected) {
            reportFromTask(generation, stop, VLMModelState::failed(VLMDownloadFailure::other), true);
            return; // a verified file that vanished since the listing was checked
        }
        const auto failure = downloadFile(file, *expected, done, stop, generation);
        if (stop.stop_requested()) {
            return; // stopped: silent, whatever the transfer ended with
        }
        if (failure) {
            reportFromTask(generation, stop, VLMModelState::failed(*failure), true);
            return;
        }
        // Recorded only after downloadFile renamed the file. An interruption between the two costs
        // a repeated download, while the reverse order could record a file that is not there.
        manifest.verified.push_back(file.name);
        // Stored after each file rather than at the end, so a later failure does not lose the
        // files already finished.
        writeManifest(manifest);
        done += file.bytes;
        reportFromTask(generation, stop, VLMModelState::downloading(fraction(done)));
    }
    // Each digest was checked as its file arrived; what is left is to store the ready flag. A stop
    // here leaves the flag unset, and the next start skips all files and gets here again.
    reportFromTask(generation, stop, VLMModelState::verifying());
    if (stop.stop_requested()) {
        return;
    }
    manifest.ready = true;
    // Stored before the report, so that whoever hears ready and then asks currentState can find it
    // in the folder.
    writeManifest(manifest);
    reportFromTask(generation, stop, VLMModelState::ready(), true);
}

// Fetches one file and returns none once it stands under its final name. A lost connection or a
// failed write leaves the partial file for a later start to resume; a mismatch removes it.
// `before` is the byte count of the files already done and serves only the progress reports.
std::optional<VLMDownloadFailure> ModelDownloader::downloadFile(const VLMModelCatalog::File& file,
                                                                const HubFileDigest& expected, int64_t before,
                                                                std::stop_token stop, uint64_t generation) {
    if (const std::error_code error = platform::makeDirectories(m_directory.string())) {
        return posixFailure(error.value());
    }
    const std::string partial = (m_directory / (file.name + ".part")).string();
    const std::string final = (m_directory / file.name).string();

    // The part already there is read in pieces, never mapped: it may be cut short under us.
    HubFileCheck check(expected);
    // The digest covers the whole file, so stored bytes go through the check before new ones
    // arrive.
    int64_t offset = 0;
    if (fileExists(partial)) {
        const std::error_code error = platform::readInChunks(partial, [&](std::string_view bytes) {
            check.update(bytes);
            offset += static_cast<int64_t>(bytes.size());
        });
        if (error || offset > expected.bytes) {
            // Unreadable, or longer than the file can be: no part of it is worth keeping.
            platform::removeFileIfPresent(partial);
            // A hasher cannot give back bytes it has taken in, so starting over needs a new check.
            check = HubFileCheck(expected);
            offset = 0;
        }
    }

    HttpRequest request;
    request.url = onHub(m_catalog.downloadURL(file));
    request.followRedirects = true;
    request.connectTimeout = m_options.requestTimeout;
    request.idleTimeout = m_options.requestTimeout;
    // Ranges count from zero, so the stored length is the position of the first missing byte. With
    // three blocks stored the header asks for "bytes=3145728-".
    if (offset >= 1) {
        request.headers.push_back("Range: bytes=" + std::to_string(offset) + "-");
    }

    std::optional<VLMDownloadFailure> failure;
    // Closed on every way out; a failure to close is of interest only at the end, where it is checked.
    std::optional<platform::FileDescriptor> out;
    std::string buffer;
    buffer.reserve(blockSize);
    // Bytes in the partial file, resumed ones included; those still waiting in the buffer are not
    // counted.
    int64_t received = 0;
    std::optional<std::chrono::steady_clock::time_point> lastReport; // none: long ago
    const WriteFunction& write = m_options.write;

    // Writes the first `count` bytes of the buffer, hashed on the way.
    const auto writeBuffer = [&](std::size_t count) -> bool {
        const std::string_view block(buffer.data(), count);
        // Hashed once, ahead of the loop, so bytes offered again after a short or interrupted
        // write are not hashed twice.
        check.update(block);
        std::size_t written = 0;
        while (written < block.size()) {
            // A write may take less than it was offered: if 1000000 of 1048576 bytes are taken,
            // the next pass offers the remaining 48576.
            const ssize_t done = write ? write(out->get(), block.data() + written, block.size() - written)
                                       : ::write(out->get(), block.data() + written, block.size() - written);
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failure = posixFailure(errno);
                return false;
            }
            written += static_cast<std::size_t>(done);
        }
        received += static_cast<int64_t>(count);
        // Comes last, as `block` points into the buffer. What remains moves to the front and
        // begins the next block.
        buffer.erase(0, count);
        return true;
    };

    HttpStreamReceiver receiver;
    receiver.onStatus = [&](long status) {
        // 206 is the status for the requested range. With a plain 200 the body starts at byte
        // zero, and appending it to the stored part would spoil the file.
        if (offset > 0 && status != 206) {
            // Not the rest of the file: whatever comes is the whole file.
            platform::removeFileIfPresent(partial);
            check = HubFileCheck(expected);
            offset = 0;
        }
        if (status < 200 || status > 299) {
            failure = VLMDownloadFailure::other;
            return false;
        }
        // Appends to a part that is being resumed, else empties whatever is there. Mode 0600 gives
        // access to the owner alone.
        const int fd =
            ::open(partial.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (offset > 0 ? O_APPEND : O_TRUNC), 0600);
        if (fd < 0) {
            failure = posixFailure(errno);
            return false;
        }
        out.emplace(fd);
        // Starting at the offset makes the size limit and the progress count the resumed bytes
        // too.
        received = offset;
        return true;
    };
    receiver.onBody = [&](std::string_view bytes) {
        buffer.append(bytes);
        // Buffered bytes count as well. For a file of 2500000 bytes, 2097152 written and 402848
        // buffered are just allowed; one more byte fails.
        if (received + static_cast<int64_t>(buffer.size()) > expected.bytes) {
            // Longer than the published size: it can no longer match, and need not fill the disk.
            failure = VLMDownloadFailure::checksumMismatch;
            return false;
        }
        // Whole blocks only: a partial file left by a lost connection ends on a block boundary.
        while (buffer.size() >= blockSize) {
            // A stop leaves `failure` empty; run tests the stop token before it looks at the
            // result.
            if (stop.stop_requested() || !writeBuffer(blockSize)) {
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            // The first block is reported at once, later ones only when more than 500 ms have
            // passed since the last report.
            if (!lastReport || now - *lastReport > reportInterval) {
                lastReport = now;
                reportFromTask(generation, stop, VLMModelState::downloading(fraction(before + received)));
            }
        }
        return true;
    };

    const auto status = streamHttp(request, receiver, stop);
    if (!status) {
        if (failure == VLMDownloadFailure::checksumMismatch) {
            out.reset();
            platform::removeFileIfPresent(partial);
        }
        // A reason noted by one of the callbacks is more exact than the transfer error, so it goes
        // first.
        return failure ? failure : httpFailure(status.error());
    }
    if (!out) {
        return VLMDownloadFailure::other; // an answer that never reached the partial file
    }
    // The tail shorter than a block is written only once the transfer has completed. A file of
    // 2500000 bytes ends with 402848 bytes here, after two whole blocks.
    if (!buffer.empty() && !writeBuffer(buffer.size())) {
        return failure;
    }
    // Closing can bring up a write error that was held back, so it must succeed before the file is
    // accepted.
    if (const int error = out->close() == 0 ? 0 : errno; error != 0) {
        return posixFailure(error);
    }
    // Also catches a file that came out too short, which the limit in onBody cannot see.
    if (!check.matches()) {
        log::notice("captionmodel",
                    "\"{}\" of {} does not match the size and digest the hub publishes for it; discarded.",
                    file.name, m_catalog.id);
        platform::removeFileIfPresent(partial);
        return VLMDownloadFailure::checksumMismatch;
    }
    platform::removeFileIfPresent(final);
    // The last step, so content gets the final name only after it matched. Both names lie in the
    // same folder, so no data is copied.
    if (::rename(partial.c_str(), final.c_str()) != 0) {
        return posixFailure(errno);
    }
    return std::nullopt;
}

} // namespace orrinel
