/*
 * Runs m_write on one thread, driven by two counters under m_mutex: save() raises m_asked, and
 * run() writes while m_covered is behind it. A waiter keeps the number of its ask and is called
 * back through Qt's event queue after a write that covers it.
 */
#include "app/shell/JournalSaver.h"

#include <QMetaObject>

#include <pthread.h>

namespace orrinel {

JournalSaver::JournalSaver(std::function<void()> write)
    : m_write(std::move(write)), m_receiver(std::make_unique<QObject>()),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); }) {
    pthread_setname_np(m_thread.native_handle(), "orrinel-save");
}

JournalSaver::~JournalSaver() {
    m_thread.request_stop();
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void JournalSaver::save() {
    {
        std::lock_guard lock(m_mutex);
        ++m_asked;
    }
    m_wake.notify_one();
}

void JournalSaver::save(QObject* context, std::function<void()> done) {
    {
        std::lock_guard lock(m_mutex);
        ++m_asked;
        m_waiters.push_back(Waiter{m_asked, QPointer<QObject>(context), std::move(done)});
    }
    m_wake.notify_one();
}

bool JournalSaver::isIdle() const {
    std::lock_guard lock(m_mutex);
    // m_covered catches up when a write begins, not when it ends, so m_writing is needed too.
    return !m_writing && m_covered == m_asked;
}

void JournalSaver::run(std::stop_token stop) {
    while (true) {
        uint64_t covered = 0;
        {
            std::unique_lock lock(m_mutex);
            m_writing = false;
            // A save asked for before the saver goes is still written: it may hold the entry of a renamed
            // file.
            if (!m_wake.wait(lock, stop, [this] { return m_asked > m_covered; })) {
                return;
            }
            // Taken before the write: if asks 2 and 3 arrive while ask 1 is being written, covered
            // stays 1, their waiters are kept, and the next write serves both.
            covered = m_asked;
            m_covered = covered;
            m_writing = true;
        }
        // Outside the lock, so that save() need not wait for the write.
        m_write();
        std::vector<Waiter> served;
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_waiters, [&](Waiter& waiter) {
                if (waiter.ask > covered) {
                    return false;
                }
                served.push_back(std::move(waiter));
                return true;
            });
        }
        for (Waiter& waiter : served) {
            QMetaObject::invokeMethod(
                m_receiver.get(),
                [context = waiter.context, done = std::move(waiter.done)] {
                    // Checked only when the call runs, as the context may go while it is queued.
                    if (context) {
                        done();
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

} // namespace orrinel
