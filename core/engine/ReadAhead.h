#pragma once

#include "core/foundation/Expected.h"
#include "core/model/FileVersion.h"
#include "core/naming/ExtractedContent.h"
#include "core/naming/ExtractionError.h"
#include "core/naming/FileKind.h"
#include "core/naming/OpenedFile.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace orrinel {

class ContentExtractor;

// Reads one file ahead of the engine, on a thread of its own: the next file of the queue is read while the
// file in hand waits for the model's answer and its rename, so that in a burst the reading is no longer one
// of the steps a file waits for. What it read is handed over only for that very file, at the path and the
// version it was opened at; anything else is read again as usual. One file at a time.
class ReadAhead {
public:
    using Result = Expected<ExtractedContent, ExtractionError>;

    explicit ReadAhead(std::shared_ptr<ContentExtractor> extractor);
    // Ends a reading under way through its stop and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading the file, unless a reading is under way; whatever an earlier reading left goes. A stop
    // asked for through `stop` ends the reading, as it would the engine's own.
    void start(std::string path, FileVersion version, OpenedFile file, FileKind kind, std::stop_token stop);
    // What was read of the file at this path and version, once the reading ends; none when it was not read
    // ahead, or was at another version. A stop asked for through `stop` ends the reading being waited for.
    std::optional<Result> take(const std::string& path, const FileVersion& version, std::stop_token stop);

private:
    struct Job {
        std::string path;
        FileVersion version;
        std::optional<OpenedFile> file; // until the reading starts
        FileKind kind;
        std::stop_token stop;
        std::stop_source cancel; // asked for by a taker whose own stop was asked for
        std::optional<Result> result;
    };
    void run(std::stop_token ending);
    bool isReading_locked() const { return m_job && !m_job->result; }

    const std::shared_ptr<ContentExtractor> m_extractor;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::shared_ptr<Job> m_job;
    std::jthread m_thread; // started with the first reading; last, so that it ends before the rest goes
};

} // namespace orrinel
