/*
 * Extracts a file's content on a background thread and keeps it for a caller that asks for the
 * same path and version. start puts a job into the single slot m_job; run takes the file out of
 * it, reads without the lock and stores the result; take waits for that result and empties the
 * slot. m_mutex guards the slot and the job's file and result, and m_changed wakes both sides.
 */
#include "core/engine/ReadAhead.h"

#include "core/naming/ContentExtractor.h"

#include <system_error>

namespace orrinel {

ReadAhead::ReadAhead(std::shared_ptr<ContentExtractor> extractor) : m_extractor(std::move(extractor)) {}

ReadAhead::~ReadAhead() = default;

void ReadAhead::start(std::string path, FileVersion version, OpenedFile file, FileKind kind,
                      std::stop_token stop) {
    std::lock_guard lock(m_mutex);
    if (isReading_locked() || (m_job && m_job->path == path && m_job->version == version)) {
        return;
    }
    m_job = std::make_shared<Job>(
        Job{std::move(path), std::move(version), std::move(file), kind, std::move(stop), {}, std::nullopt});
    if (!m_thread.joinable()) {
        try {
            m_thread = std::jthread([this](std::stop_token ending) { run(std::move(ending)); });
        } catch (const std::system_error&) {
            m_job.reset(); // no thread to spare: the file is read at its turn
            return;
        }
    }
    m_changed.notify_all();
}

std::optional<ReadAhead::Result> ReadAhead::take(const std::string& path, const FileVersion& version,
                                                 std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    if (!m_job || m_job->path != path) {
        // Another file's reading goes on: it may still be the next one's.
        return std::nullopt;
    }
    const std::shared_ptr<Job> job = m_job;
    {
        std::stop_callback cancel(stop, [job] { job->cancel.request_stop(); });
        // The reading ends soon after a stop, as the extractor promises.
        m_changed.wait(lock, [&] { return job->result.has_value(); });
    }
    m_job.reset();
    // A reading at another version is waited for all the same and then dropped, which frees the
    // slot for the next start.
    if (job->version != version) {
        return std::nullopt;
    }
    return std::move(job->result);
}

void ReadAhead::run(std::stop_token ending) {
    std::unique_lock lock(m_mutex);
    while (true) {
        if (!m_changed.wait(lock, ending, [this] { return m_job && m_job->file; })) {
            return;
        }
        const std::shared_ptr<Job> job = m_job;
        std::optional<OpenedFile> file = std::move(job->file);
        // A moved-from optional still holds a value: without the reset the wait above would pick
        // the same job again.
        job->file.reset();
        lock.unlock();
        Result result = [&] {
            // If a stop was asked for before this point, the callback runs at once and the
            // extractor gets a token that is already cancelled.
            std::stop_callback asked(job->stop, [&job] { job->cancel.request_stop(); });
            std::stop_callback ends(ending, [&job] { job->cancel.request_stop(); });
            return m_extractor->extract(*file, job->kind, job->cancel.get_token());
        }();
        file.reset(); // read: the file is closed
        lock.lock();
        job->result = std::move(result);
        m_changed.notify_all();
    }
}

} // namespace orrinel
