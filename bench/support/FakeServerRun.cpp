#include "bench/support/FakeServerRun.h"

#include <QThread>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <regex>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orrinel::bench {

FakeServerRun::FakeServerRun(const std::filesystem::path& program, const std::filesystem::path& scratch,
                             const QStringList& ports)
    : m_output(scratch / "fake-model-server.out") {
    const std::filesystem::path script = scratch / "answers.json";
    std::ofstream(script) << R"({"default": {"title": "Invoice", "sender": "Acme AG", "subject": "Order",)"
                             R"( "amount": "", "date": ""}})";
    m_process.setStandardOutputFile(QString::fromStdString(m_output.string()));
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // A benchmark stopped by a signal does not take its child along by itself.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QString::fromStdString(program.string()),
                    {"--ports", ports.join(','), "--script", QString::fromStdString(script.string())});
    if (!m_process.waitForStarted(10000)) {
        return;
    }
    static const std::regex listening("listening 127\\.0\\.0\\.1:([0-9]+)");
    for (int attempt = 0; attempt < 500 && m_process.state() == QProcess::Running; ++attempt) {
        std::ifstream in(m_output);
        std::stringstream said;
        said << in.rdbuf();
        const std::string text = said.str();
        std::smatch found;
        if (std::regex_search(text, found, listening)) {
            m_port = std::stoi(found[1].str());
            return;
        }
        QThread::msleep(20);
    }
}

FakeServerRun::~FakeServerRun() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::optional<double> bareAnswerMilliseconds(int port, const std::string& body, int requests) {
    const std::string request = "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < requests; ++i) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            return std::nullopt;
        }
        int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool answered = false;
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
            char buffer[8192];
            std::string answer;
            for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0;) {
                answer.append(buffer, static_cast<std::size_t>(got));
            }
            answered = answer.starts_with("HTTP/1.1 200");
        }
        ::close(socket);
        if (!answered) {
            return std::nullopt;
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           requests;
}

} // namespace orrinel::bench
