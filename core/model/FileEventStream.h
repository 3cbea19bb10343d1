#pragma once

#include "core/model/FileEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace orrinel {

// The hand-over of file events from a watcher to its consumer: buffered without limit, so a slow consumer
// loses nothing; finished by the producer; stopped by the consumer. Whichever ends it first releases the
// producer's resources, exactly once, through the termination handler.
class FileEventStream {
    struct State;

public:
    // The producer's side. Copies share one stream; when the last copy goes away the stream finishes.
    class Continuation {
    public:
        // False, and the event is dropped, once the stream has ended (the consumer stopped or it was
        // finished).
        bool yield(FileEvent event) const;
        // The consumer still receives what was buffered, then no more.
        void finish() const;
        // Runs once, on the thread that ends the stream (a finish, a stop or the consumer dropping the
        // stream), so it must not wait for a thread that may itself be finishing the stream. Set after the
        // end, it runs at once on the calling thread.
        void onTermination(std::function<void()> handler) const;
        bool isTerminated() const;

    private:
        friend class FileEventStream;
        struct Producer;
        explicit Continuation(std::shared_ptr<Producer> producer) : m_producer(std::move(producer)) {}
        std::shared_ptr<Producer> m_producer;
    };

    struct Parts;
    static Parts make();

    FileEventStream(FileEventStream&&) noexcept = default;
    FileEventStream& operator=(FileEventStream&& other) noexcept;
    FileEventStream(const FileEventStream&) = delete;
    FileEventStream& operator=(const FileEventStream&) = delete;
    // Dropping the stream stops it.
    ~FileEventStream();

    // Blocks until an event is there; none once the stream finished and its buffer is empty, or was stopped.
    std::optional<FileEvent> next();
    // The same, but also gives none as soon as stop is requested on the token; the stream stays open.
    std::optional<FileEvent> next(std::stop_token token);
    // The events already buffered, oldest first and at most `limit` of them, without waiting; none once the
    // stream was stopped.
    std::vector<FileEvent> takeBuffered(std::size_t limit);
    // Ends the stream from the consumer's side; safe from any thread, wakes a waiting next().
    void stop();

private:
    explicit FileEventStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

struct FileEventStream::Parts {
    FileEventStream stream;
    Continuation continuation;
};

} // namespace orrinel
