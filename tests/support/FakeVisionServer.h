#pragma once

#include "core/foundation/Json.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VisionModelFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orrinel::testing {

// An OpenAI-compatible server on 127.0.0.1 with some models; those named in `seeing` take pictures and answer
// with `caption`, streamed in pieces, after `delay`; the others refuse pictures as llama.cpp does.
class FakeVisionServer {
public:
    FakeVisionServer(std::vector<std::string> models, std::vector<std::string> seeing)
        : m_models(std::move(models)), m_seeing(std::move(seeing)) {
        m_server.get("/v1/models", [this](const httplib::Request&, httplib::Response& response) {
            json::Value listing;
            listing["object"] = "list";
            listing["data"] = json::Value::array();
            for (const std::string& model : m_models) {
                listing["data"].push_back({{"id", model}, {"object", "model"}});
            }
            response.set_content(listing.dump(), "application/json");
        });
        m_server.post(
            "/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
                const auto body = json::parse(request.body);
                const std::string model = body ? json::string(*body, "model").value_or("") : "";
                if (std::find(m_seeing.begin(), m_seeing.end(), model) == m_seeing.end()) {
                    response.status = 500;
                    response.set_content(
                        R"({"error":{"code":500,"message":"image input is not supported - hint: )"
                        R"(if this is unexpected, you may need to provide the mmproj","type":)"
                        R"("server_error"}})",
                        "application/json");
                    return;
                }
                std::string caption;
                std::chrono::milliseconds delay;
                {
                    std::lock_guard lock(m_mutex);
                    caption = m_caption;
                    delay = m_delay;
                }
                response.set_chunked_content_provider(
                    "text/event-stream", [this, caption, delay](std::size_t, httplib::DataSink& sink) {
                        // One piece per word: a stop in between leaves the words so far.
                        std::size_t at = 0;
                        while (at < caption.size()) {
                            std::size_t next = caption.find(' ', at + 1);
                            next = next == std::string::npos ? caption.size() : next;
                            json::Value chunk;
                            chunk["choices"] = json::Value::array(
                                {{{"index", 0}, {"delta", {{"content", caption.substr(at, next - at)}}}}});
                            const std::string event = "data: " + chunk.dump() + "\n\n";
                            if (!sink.write(event.data(), event.size())) {
                                return false;
                            }
                            at = next;
                            if (delay.count() > 0 && !waitOrRelease(delay)) {
                                return false;
                            }
                        }
                        const std::string done = "data: [DONE]\n\n";
                        sink.write(done.data(), done.size());
                        sink.done();
                        return true;
                    });
            });
    }
    ~FakeVisionServer() { release(); }

    std::string baseUrl() const { return m_server.url(); }
    void answer(std::string caption, std::chrono::milliseconds delayPerPiece = std::chrono::milliseconds(0)) {
        std::lock_guard lock(m_mutex);
        m_caption = std::move(caption);
        m_delay = delayPerPiece;
    }
    std::vector<LoopbackServer::Recorded> requests() const { return m_server.requests(); }
    std::vector<LoopbackServer::Recorded> chats() const {
        std::vector<LoopbackServer::Recorded> chats;
        for (const auto& request : m_server.requests()) {
            if (request.path == "/v1/chat/completions") {
                chats.push_back(request);
            }
        }
        return chats;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    bool waitOrRelease(std::chrono::milliseconds delay) {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, delay, [this] { return m_released; });
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::string m_caption = "A red bicycle leaning on a wall.";
    std::chrono::milliseconds m_delay{0};
    std::vector<std::string> m_models;
    std::vector<std::string> m_seeing;
    LoopbackServer m_server; // last: its handlers use the members above until it stops
};

} // namespace orrinel::testing
