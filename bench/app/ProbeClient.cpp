/*
 * Talks to a running program over a local socket, blocking without an event loop: connect retries
 * until the server listens, then each ask sends one line and parses the one line that answers it.
 */
#include "bench/app/ProbeClient.h"

#include <thread>

namespace orrinel::bench {

std::unique_ptr<ProbeClient> ProbeClient::connect(const std::filesystem::path& socket,
                                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto client = std::make_unique<ProbeClient>();
    while (std::chrono::steady_clock::now() < deadline) {
        client->m_socket.connectToServer(QString::fromStdString(socket.string()));
        if (client->m_socket.waitForConnected(50)) {
            return client;
        }
        // Returns the socket to its unconnected state, without which the next connectToServer
        // would be refused.
        client->m_socket.abort();
        // A missing socket fails at once rather than after 50 ms, so this pause keeps the loop
        // from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

std::optional<json::Value> ProbeClient::ask(std::string_view request, std::chrono::milliseconds limit) {
    m_socket.write(request.data(), static_cast<qint64>(request.size()));
    m_socket.write("\n", 1);
    if (!m_socket.waitForBytesWritten(int(limit.count()))) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_socket.canReadLine()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The zero check comes first because Qt takes a timeout of -1 as waiting forever.
        if (left.count() <= 0 || !m_socket.waitForReadyRead(int(left.count()))) {
            return std::nullopt;
        }
    }
    const QByteArray line = m_socket.readLine();
    return json::parse(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

} // namespace orrinel::bench
