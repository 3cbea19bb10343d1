#pragma once

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace orrinel::bench {

// The fake model server (tests/support/fake-model-server) as a child process, answering every chat with the
// same fields, on the first free one of the given ports of 127.0.0.1. Ended with the object.
class FakeServerRun {
public:
    // `scratch` holds its script and what it prints.
    FakeServerRun(const std::filesystem::path& program, const std::filesystem::path& scratch,
                  const QStringList& ports);
    ~FakeServerRun();
    FakeServerRun(const FakeServerRun&) = delete;
    FakeServerRun& operator=(const FakeServerRun&) = delete;

    // None when it did not start listening.
    const std::optional<int>& port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port.value_or(0)); }

private:
    std::filesystem::path m_output;
    QProcess m_process;
    std::optional<int> m_port;
};

// The time one answer of the server takes, in milliseconds, averaged over `requests` chat requests with the
// given body, each over a connection of its own with the whole request in one write and the answer read to
// its end: what the server itself takes, with nothing of the program's client in it. None when one failed.
std::optional<double> bareAnswerMilliseconds(int port, const std::string& body, int requests);

} // namespace orrinel::bench
