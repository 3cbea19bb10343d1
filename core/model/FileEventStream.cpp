#include "core/model/FileEventStream.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace orrinel {

struct FileEventStream::State {
    std::mutex lock;
    std::condition_variable_any wake;
    std::deque<FileEvent> buffer;
    bool ended = false;      // finished or stopped: nothing more is accepted
    bool stopped = false;    // the consumer ended it: the buffer is dropped
    bool handlerDue = false; // the stream ended before a handler was set
    std::function<void()> onTermination;

    // Ends the stream; gives the handler to run, outside the lock, when this call is the one that ended it.
    std::function<void()> end(bool byConsumer) {
        std::function<void()> handler;
        {
            std::lock_guard guard(lock);
            if (byConsumer) {
                stopped = true;
                buffer.clear();
            }
            if (ended) {
                return {};
            }
            ended = true;
            if (onTermination) {
                handler = std::move(onTermination);
                onTermination = nullptr;
            } else {
                handlerDue = true;
            }
        }
        wake.notify_all();
        return handler;
    }
};

struct FileEventStream::Continuation::Producer {
    std::shared_ptr<State> state;
    ~Producer() {
        if (auto handler = state->end(false)) {
            handler();
        }
    }
};

FileEventStream::Parts FileEventStream::make() {
    auto state = std::make_shared<State>();
    auto producer = std::make_shared<Continuation::Producer>();
    producer->state = state;
    return Parts{FileEventStream(std::move(state)), Continuation(std::move(producer))};
}

bool FileEventStream::Continuation::yield(FileEvent event) const {
    State& state = *m_producer->state;
    {
        std::lock_guard guard(state.lock);
        if (state.ended) {
            return false;
        }
        state.buffer.push_back(std::move(event));
    }
    state.wake.notify_one();
    return true;
}

void FileEventStream::Continuation::finish() const {
    if (auto handler = m_producer->state->end(false)) {
        handler();
    }
}

void FileEventStream::Continuation::onTermination(std::function<void()> handler) const {
    State& state = *m_producer->state;
    {
        std::lock_guard guard(state.lock);
        if (!state.handlerDue) {
            state.onTermination = std::move(handler);
            return;
        }
        state.handlerDue = false;
    }
    if (handler) {
        handler();
    }
}

bool FileEventStream::Continuation::isTerminated() const {
    State& state = *m_producer->state;
    std::lock_guard guard(state.lock);
    return state.ended;
}

FileEventStream& FileEventStream::operator=(FileEventStream&& other) noexcept {
    if (this != &other) {
        stop();
        m_state = std::move(other.m_state);
    }
    return *this;
}

FileEventStream::~FileEventStream() {
    stop();
}

std::optional<FileEvent> FileEventStream::next() {
    return next(std::stop_token());
}

std::optional<FileEvent> FileEventStream::next(std::stop_token token) {
    if (!m_state) {
        return std::nullopt;
    }
    State& state = *m_state;
    std::unique_lock guard(state.lock);
    state.wake.wait(guard, token, [&] { return !state.buffer.empty() || state.ended; });
    if (state.stopped || state.buffer.empty()) {
        return std::nullopt;
    }
    FileEvent event = std::move(state.buffer.front());
    state.buffer.pop_front();
    return event;
}

std::vector<FileEvent> FileEventStream::takeBuffered(std::size_t limit) {
    std::vector<FileEvent> events;
    if (!m_state) {
        return events;
    }
    State& state = *m_state;
    std::lock_guard guard(state.lock);
    if (state.stopped) {
        return events;
    }
    while (!state.buffer.empty() && events.size() < limit) {
        events.push_back(std::move(state.buffer.front()));
        state.buffer.pop_front();
    }
    return events;
}

void FileEventStream::stop() {
    if (!m_state) {
        return;
    }
    if (auto handler = m_state->end(true)) {
        handler();
    }
}

} // namespace orrinel
