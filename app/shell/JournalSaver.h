#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace orrinel {

// The one writer of the history: every save of the journal and of the record of renamed files, from whatever
// path asks for it, runs here, on a thread of its own, and writes them as the engine holds them at the moment
// of writing. Whatever the order in which saves are asked for, a later write never carries an older journal.
//
// Asking never waits for a write. Asks that arrive while a write runs are merged into one more write, made as
// soon as it ends: at most one write runs and one waits, so a drain goes on to its next file while the
// record, which grows with every rename, is being written, and a renamed file still reaches the disk within
// two writes.
class JournalSaver {
public:
    explicit JournalSaver(std::function<void()> write);
    // Finishes the write in hand and the one asked for after it, then ends.
    ~JournalSaver();
    JournalSaver(const JournalSaver&) = delete;
    JournalSaver& operator=(const JournalSaver&) = delete;

    // From any thread; returns at once.
    void save();
    // From the GUI thread: returns at once, and runs `done` there, if `context` still exists, once a write
    // that began after this call has ended.
    void save(QObject* context, std::function<void()> done);
    // No write running or asked for.
    bool isIdle() const;

private:
    struct Waiter {
        uint64_t ask;
        QPointer<QObject> context;
        std::function<void()> done;
    };

    void run(std::stop_token stop);

    const std::function<void()> m_write;
    // Lives on the thread that made the saver; the calls to `done` are queued on it.
    std::unique_ptr<QObject> m_receiver;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    uint64_t m_asked = 0;   // asks so far
    uint64_t m_covered = 0; // asks made before the last write began
    bool m_writing = false;
    std::vector<Waiter> m_waiters;
    std::jthread m_thread; // last: started once the rest exists
};

} // namespace orrinel
