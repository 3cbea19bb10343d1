#pragma once

#include "core/model/ImageDescriber.h"
#include "core/model/NameProposer.h"
#include "core/naming/ContentExtractor.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

namespace orrinel::testing {

// A gate that a scripted service waits at: the test sees it arrive, changes the engine, then opens it. A stop
// asked for through the waiter's token lets it through as well, as a quit ends a live service's wait.
class Gate {
public:
    void arriveAndWait(std::stop_token stop = {}) {
        std::unique_lock lock(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait(lock, stop, [&] { return m_open; });
    }
    void waitForArrival() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

class ScriptedExtractor : public ContentExtractor {
public:
    using Answer =
        std::function<Expected<ExtractedContent, ExtractionError>(const std::filesystem::path&, FileKind)>;
    // Answers from the file as it was opened, to read it through its descriptor.
    using OpenedAnswer =
        std::function<Expected<ExtractedContent, ExtractionError>(const OpenedFile&, FileKind)>;
    explicit ScriptedExtractor(Answer answer)
        : m_answer([answer = std::move(answer)](const OpenedFile& file, FileKind kind) {
              return answer(file.url(), kind);
          }) {}
    explicit ScriptedExtractor(OpenedAnswer answer) : m_answer(std::move(answer)) {}
    // A test swaps the answers of the engine's extractor in place.
    ScriptedExtractor& operator=(ScriptedExtractor&& other) {
        m_answer = std::move(other.m_answer);
        gate = other.gate;
        calls = other.calls.load();
        return *this;
    }

    // A stop asked for while it answers makes it give up, as the live extractor does.
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                        std::stop_token stop) override {
        ++calls;
        if (gate) {
            gate->arriveAndWait();
        }
        auto answer = m_answer(file, kind);
        if (stop.stop_requested()) {
            return unexpected(ExtractionError::unreadable("stopped"));
        }
        return answer;
    }
    using ContentExtractor::extract;

    // Also counted by the engine's reading ahead, on a thread of its own.
    std::atomic<int> calls = 0;
    Gate* gate = nullptr;

private:
    OpenedAnswer m_answer;
};

class ScriptedProposer : public NameProposer {
public:
    using Answer = std::function<Expected<RawProposal, ProposalError>(const NamingRequest&)>;
    explicit ScriptedProposer(Answer answer) : m_answer(std::move(answer)) {}

    ModelAvailability availability() const override { return ModelAvailability::available; }
    // A stop asked for before the answer ends the wait without one, as the live proposer's does.
    Expected<RawProposal, ProposalError> propose(const NamingRequest& request,
                                                 std::stop_token stop) override {
        requests.push_back(request);
        if (gate) {
            gate->arriveAndWait(stop);
        }
        if (stop.stop_requested()) {
            return unexpected(ProposalError::timedOut());
        }
        return m_answer(request);
    }

    std::vector<NamingRequest> requests;
    Gate* gate = nullptr;

private:
    Answer m_answer;
};

class ScriptedDescriber : public ImageDescriber {
public:
    using Answer = std::function<Expected<std::string, DescribeError>(const DescribeRequest&)>;
    explicit ScriptedDescriber(Answer answer) : m_answer(std::move(answer)) {}

    DescriberAvailability availability() const override { return state; }
    // A stop asked for before the caption ends the wait without one, as the live describer's does.
    Expected<std::string, DescribeError> describe(const DescribeRequest& request, const OpenedFile&,
                                                  std::stop_token stop) override {
        requests.push_back(request);
        if (gate) {
            gate->arriveAndWait(stop);
        }
        if (stop.stop_requested()) {
            return unexpected(DescribeError::timedOut());
        }
        return m_answer(request);
    }

    DescriberAvailability state = DescriberAvailability::available();
    std::vector<DescribeRequest> requests;
    Gate* gate = nullptr;

private:
    Answer m_answer;
};

} // namespace orrinel::testing
