#pragma once

#include "adapters/vlm/HubFileDigest.h"
#include "adapters/vlm/HubFileListing.h"
#include "adapters/vlm/ModelDownloadService.h"
#include "core/foundation/Expected.h"
#include "core/model/VLMDownloadFailure.h"
#include "core/model/VLMModelCatalog.h"
#include "core/model/VLMModelState.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace orrinel {

struct ModelDownloaderOptions {
    // Writes bytes to the open partial file like write(2): the count written, or -1 with errno set.
    using WriteFunction = std::function<ssize_t(int fd, const void* bytes, size_t count)>;

    // The model hub, an address ending in "/"; both the listing and the files come from there.
    std::string hubBaseURL = std::string(VLMModelCatalog::hubBaseURL);
    // A request that moves no byte for this long fails; a slow but moving transfer goes on.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(60);
    WriteFunction write; // none: write(2)
};

// Fetches the caption model's files from the model hub into the model folder: first the hub's listing of the
// pinned revision, which publishes each file's size and digest, then the files in catalog order, each checked
// against its published size and digest while it streams (a file the listing gives no digest for is not
// fetched), an interrupted file resumed from its partial file, progress kept in "manifest.json". Every change
// of state goes to the state callback.
//
// Operations are serialised; the download runs on a thread of its own. A download that was cancelled, deleted
// or replaced never reports again, and cancel and delete wait for it to end before they touch any file.
class ModelDownloader final : public ModelDownloadService {
public:
    // Called on the downloader's threads, never while another report is being made; it must not block and
    // must not call back into the downloader.
    using StateCallback = ModelDownloadService::StateCallback;
    using WriteFunction = ModelDownloaderOptions::WriteFunction;

    using Options = ModelDownloaderOptions;

    // The download record, "manifest.json".
    struct Manifest {
        std::string revision;
        std::vector<std::string> verified; // in the order the files finished; a name may come twice
        bool ready = false;

        std::string toJson() const;
        // None unless it is an object with the three members of their types.
        static std::optional<Manifest> fromJson(std::string_view text);
        friend bool operator==(const Manifest&, const Manifest&) = default;
    };

    static constexpr std::size_t blockSize = 1 << 20;
    static constexpr std::chrono::milliseconds reportInterval{500};

    ModelDownloader(VLMModelCatalog catalog, std::filesystem::path directory, StateCallback onState,
                    Options options = {});
    ModelDownloader(VLMModelCatalog catalog, std::filesystem::path directory, StateCallback onState,
                    std::string hubBaseURL);
    // Stops a running download without a report and waits for it.
    ~ModelDownloader() override;
    ModelDownloader(const ModelDownloader&) = delete;
    ModelDownloader& operator=(const ModelDownloader&) = delete;

    // The base folder, "Models", then the repository id with every "/" replaced by "--". Creates nothing.
    static std::filesystem::path modelDirectory(const std::filesystem::path& base,
                                                const VLMModelCatalog& catalog);
    // The manifest is of the catalog's revision and ready, and every catalog file is in the folder.
    static bool isReady(const std::filesystem::path& directory, const VLMModelCatalog& catalog);
    // The folder's manifest, or the empty one of the catalog's revision when it is missing, unreadable or of
    // another revision.
    static Manifest readManifest(const std::filesystem::path& directory, const VLMModelCatalog& catalog);
    static std::string hexDigest(const std::array<uint8_t, 32>& digest);

    const std::filesystem::path& directory() const { return m_directory; }

    // ready when the folder holds the complete model, else idle; reports nothing.
    VLMModelState currentState() const override;
    // The share of the catalog's bytes whose files the manifest lists as verified.
    double progress() const;
    // Reports downloading with the stored progress and starts the download, unless one is running.
    void start() override;
    // Stops the download, removes every partial file, then reports ready or idle.
    void cancel() override;
    // Stops the download, removes the whole model folder, then reports idle.
    void deleteDownload() override;

private:
    struct Task {
        std::jthread thread;
        uint64_t generation = 0;
        bool finished = false;
    };
    void run(std::stop_token stop, uint64_t generation);
    // The published size and digest of every catalog file still to fetch; a file the listing leaves out, or
    // lists without a usable digest, fails the whole download before any file is fetched.
    Expected<HubFileListing, VLMDownloadFailure> fetchListing(const Manifest& manifest,
                                                              std::stop_token stop) const;
    std::optional<VLMDownloadFailure> downloadFile(const VLMModelCatalog::File& file,
                                                   const HubFileDigest& expected, int64_t before,
                                                   std::stop_token stop, uint64_t generation);
    void writeManifest(const Manifest& manifest) const;
    double fraction(int64_t bytes) const;
    // A report of the download with this generation; dropped once it was stopped or replaced.
    void reportFromTask(uint64_t generation, const std::stop_token& stop, const VLMModelState& state,
                        bool finishing = false);
    void report(const VLMModelState& state);
    // Stops the running download, if any, and waits for it; it reports nothing afterwards.
    void stopTask();
    // A URL the catalog built under its hub, moved to the hub of the options.
    std::string onHub(const std::string& catalogURL) const;

    const VLMModelCatalog m_catalog;
    const std::filesystem::path m_directory;
    const StateCallback m_onState;
    const Options m_options;

    std::mutex m_operations; // one public operation at a time
    std::mutex m_mutex;      // guards what follows; held while a report is made
    uint64_t m_generation = 0;
    std::optional<Task> m_running;
};

} // namespace orrinel
