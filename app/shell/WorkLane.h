#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace orrinel {

// One worker thread that runs slow calls one at a time, in the order they were posted, and hands each result
// back to the GUI thread in that same order.
//
// The GUI thread never calls the engine, a store's write, the bookmark resolver, the watcher's start or the
// downloader itself: each may block for long (a sweep of 10,000 files holds the engine's lock for about half
// a second, one extraction up to 20 seconds). It posts the call instead:
//
//     m_serialLane.post(this,
//         [engine = m_engine] { return engine->journal(); },          // on the lane's thread
//         [this](RenameJournal journal) { setJournal(std::move(journal)); }); // later, on the GUI thread
//
// Rules for the work function: it captures the services it needs by shared pointer and values by copy, never
// the model or anything the GUI thread may change meanwhile. It may take a std::stop_token, which is stopped
// when the lane goes (the process quits): pass it on to calls that accept one (RenameEngine::processNext). A
// long job may also take a Report after the token, to hand calls to the GUI thread as it goes:
//
//     m_drainLane.post(this,
//         [engine = m_engine](std::stop_token stop, const WorkLane::Report& report) {
//             while (auto outcome = engine->processNext(conditions, stop)) {
//                 report([outcome = *outcome] { /* on the GUI thread */ });
//             }
//         },
//         [this] { /* on the GUI thread, after every reported call */ });
//
// Rules for the result: `done` runs on the thread of `context` (the GUI thread), only if `context` still
// exists by then, so a result that arrives after the model is gone is dropped; so do the reported calls, in
// the order they were handed and all before `done`. Results of one lane arrive in the order the work was
// posted; results of two lanes have no order between them.
//
// AppModel has two lanes: the serial lane for every engine and store call, and the drain lane beside it that
// runs only the drain, file after file through RenameEngine::processNext (a file can take 30 seconds and must
// not hold up an undo or a settings save; the engine lets other calls in while a file waits on extraction or
// a model). The journal is read for publishing on the serial lane, and by the drain lane after each file it
// renamed, so a drain's file need not wait behind other work; the next read of either lane publishes the
// newer journal again. Saves go to the model's JournalSaver instead, which writes the engine's journal as it
// is when written: an older journal never overwrites a newer one on disk.
class WorkLane {
public:
    explicit WorkLane(std::string name);
    // Asks the job in hand to stop, waits for it, and drops the jobs that have not started.
    ~WorkLane();
    WorkLane(const WorkLane&) = delete;
    WorkLane& operator=(const WorkLane&) = delete;

    // Hands a call to the GUI thread from a job that is still running: it runs there, if the job's context
    // still exists, after the calls handed before it and before the job's result.
    using Report = std::function<void(std::function<void()>)>;

    // Runs the work on the lane; nothing comes back.
    template <class Work> void post(Work work) {
        static_assert(!takesReport<Work>, "a job that reports needs a context to report to");
        enqueue([work = std::move(work)](std::stop_token stop) mutable { call(work, stop, Report{}); });
    }

    // Runs the work on the lane, then `done` with its result (or with nothing, for work that gives nothing)
    // on the GUI thread, if `context` still exists. Call from the GUI thread.
    template <class Work, class Done> void post(QObject* context, Work work, Done done) {
        QPointer<QObject> guard(context);
        enqueue([this, guard, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
            Report report;
            if constexpr (takesReport<Work>) {
                report = [this, guard](std::function<void()> reported) {
                    deliver([guard, reported = std::move(reported)] {
                        if (guard) {
                            reported();
                        }
                    });
                };
            }
            using Result = decltype(call(work, stop, report));
            if constexpr (std::is_void_v<Result>) {
                call(work, stop, report);
                deliver([guard, done = std::move(done)]() mutable {
                    if (guard) {
                        done();
                    }
                });
            } else {
                auto result = std::make_shared<Result>(call(work, stop, report));
                deliver([guard, done = std::move(done), result]() mutable {
                    if (guard) {
                        done(std::move(*result));
                    }
                });
            }
        });
    }

    const std::string& name() const { return m_name; }
    // No job waiting or running.
    bool isIdle() const;

private:
    using Job = std::function<void(std::stop_token)>;

    template <class Work>
    static constexpr bool takesReport = std::is_invocable_v<Work&, std::stop_token, const Report&>;

    template <class Work> static decltype(auto) call(Work& work, std::stop_token stop, const Report& report) {
        if constexpr (takesReport<Work>) {
            return work(std::move(stop), report);
        } else if constexpr (std::is_invocable_v<Work&, std::stop_token>) {
            return work(std::move(stop));
        } else {
            return work();
        }
    }

    void enqueue(Job job);
    // Queues the call on the receiver, which lives on the thread that made the lane.
    void deliver(std::function<void()> call);
    void run(std::stop_token stop);

    const std::string m_name;
    // Lives until the thread has ended, so that a delivery never meets a destroyed receiver.
    std::unique_ptr<QObject> m_receiver;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    std::jthread m_thread; // last: started once the rest exists
};

} // namespace orrinel
