#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orrinel::testing {

// A scripted HTTP server on 127.0.0.1 that records every request it is sent.
class LoopbackServer {
public:
    struct Recorded {
        std::string method;
        std::string path;
        std::string body;
        std::string contentType;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer() {
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        release();
        m_server.stop();
        m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    void get(const std::string& path, Handler handler) { m_server.Get(path, recording(std::move(handler))); }
    void post(const std::string& path, Handler handler) {
        m_server.Post(path, recording(std::move(handler)));
    }

    // A handler that holds its request until release() (or the server's end): a server that never answers.
    Handler hang() {
        return [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_isReleased; });
            response.status = 503;
        };
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_isReleased = true;
        }
        m_released.notify_all();
    }

    std::vector<Recorded> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Waits until at least count requests arrived or the wait ran out; gives what arrived.
    std::vector<Recorded> waitForRequests(std::size_t count,
                                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, limit, [&] { return m_requests.size() >= count; });
        return m_requests;
    }

private:
    Handler recording(Handler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& request,
                                                    httplib::Response& response) {
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(
                    {request.method, request.path, request.body, request.get_header_value("Content-Type")});
            }
            m_arrived.notify_all();
            handler(request, response);
        };
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_released;
    bool m_isReleased = false;
    std::vector<Recorded> m_requests;
};

} // namespace orrinel::testing
