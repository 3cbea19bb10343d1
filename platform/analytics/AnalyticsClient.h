#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace orrinel {

struct AnalyticsConfiguration {
    static constexpr std::string_view defaultIngestAddress = "https://nom.telemetrydeck.com/v2/";

    std::string appID;
    std::string ingestAddress{defaultIngestAddress};
    // The application-support folder: the installation's random user identifier is kept here.
    std::filesystem::path stateDirectory;
    std::size_t batchSize = 20;
    // How long a signal waits for others to share its request.
    std::chrono::milliseconds batchDelay{5'000};
    // Signals beyond this wait in no queue: the oldest is dropped.
    std::size_t queueLimit = 500;
};

// Delivers usage signals to the analytics service. Sending never blocks the caller and never fails towards
// it: a batch the service does not take is dropped.
class AnalyticsClient {
public:
    // The name its thread carries, as ps and debuggers show it.
    static constexpr const char* threadName = "orrinel-signals";

    // None when no app identifier is configured or the ingest address is not https (plain http only to
    // the loopback interface).
    static std::unique_ptr<AnalyticsClient> start(AnalyticsConfiguration configuration);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void send(std::string type, std::map<std::string, std::string> payload);

    // The SHA-256 of the installation's user identifier, as sent; the identifier itself never leaves the
    // machine.
    const std::string& clientUser() const { return m_clientUser; }

    // The identifier stored in the folder, made and stored on first use; a folder that cannot be written
    // gives a fresh identifier for this process only.
    static std::string installationIdentifier(const std::filesystem::path& stateDirectory);
    static std::string sha256Hex(std::string_view bytes);

private:
    struct Pending {
        std::string type;
        std::map<std::string, std::string> payload;
    };

    explicit AnalyticsClient(AnalyticsConfiguration configuration);
    void run(std::stop_token stop);
    std::string body(const std::deque<Pending>& batch) const;

    const AnalyticsConfiguration m_configuration;
    const std::string m_clientUser;
    const std::string m_sessionID;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Pending> m_queue;
    std::jthread m_worker;
};

} // namespace orrinel
