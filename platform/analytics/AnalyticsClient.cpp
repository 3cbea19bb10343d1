#include "platform/analytics/AnalyticsClient.h"

#include "core/foundation/Json.h"
#include "core/foundation/Text.h"
#include "core/foundation/Uuid.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/XdgDirectories.h"
#include "platform/http/HttpClient.h"

#include <openssl/evp.h>

#include <algorithm>
#include <pthread.h>
#include <tuple>

namespace orrinel {
namespace {

constexpr std::string_view identifierFileName = "analytics-user-id";

bool addressAllowed(std::string_view address) {
    return address.starts_with("https://") || isLoopbackUrl(address);
}

} // namespace

std::unique_ptr<AnalyticsClient> AnalyticsClient::start(AnalyticsConfiguration configuration) {
    configuration.appID = text::trimmed(configuration.appID);
    if (configuration.appID.empty() || !addressAllowed(configuration.ingestAddress)) {
        return nullptr;
    }
    return std::unique_ptr<AnalyticsClient>(new AnalyticsClient(std::move(configuration)));
}

AnalyticsClient::AnalyticsClient(AnalyticsConfiguration configuration)
    : m_configuration(std::move(configuration)),
      m_clientUser(sha256Hex(installationIdentifier(m_configuration.stateDirectory))),
      m_sessionID(Uuid::random().string()) {
    m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
    pthread_setname_np(m_worker.native_handle(), threadName);
}

AnalyticsClient::~AnalyticsClient() {
    // Unsent signals go with the process; a request under way is aborted rather than waited for.
    m_worker.request_stop();
    m_wake.notify_all();
}

void AnalyticsClient::send(std::string type, std::map<std::string, std::string> payload) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(type), std::move(payload)});
        while (m_queue.size() > std::max<std::size_t>(1, m_configuration.queueLimit)) {
            m_queue.pop_front();
        }
    }
    m_wake.notify_all();
}

void AnalyticsClient::run(std::stop_token stop) {
    const std::size_t batchSize = std::max<std::size_t>(1, m_configuration.batchSize);
    while (!stop.stop_requested()) {
        std::deque<Pending> batch;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) {
                return;
            }
            m_wake.wait_for(lock, stop, m_configuration.batchDelay,
                            [this, batchSize] { return m_queue.size() >= batchSize; });
            if (stop.stop_requested()) {
                return;
            }
            while (!m_queue.empty() && batch.size() < batchSize) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
        }
        HttpRequest request;
        request.method = HttpRequest::Method::post;
        request.url = m_configuration.ingestAddress;
        request.headers = {"Content-Type: application/json; charset=utf-8"};
        request.body = body(batch);
        request.maxResponseBytes = 64 * 1024;
        // Whatever the answer, the batch is done: the service's failures are not the caller's concern.
        std::ignore = performHttp(request, stop);
    }
}

std::string AnalyticsClient::body(const std::deque<Pending>& batch) const {
    json::OrderedValue signals = json::OrderedValue::array();
    for (const Pending& pending : batch) {
        json::OrderedValue payload = json::OrderedValue::object();
        for (const auto& [key, value] : pending.payload) {
            payload[key] = value;
        }
        json::OrderedValue signal;
        signal["appID"] = m_configuration.appID;
        signal["clientUser"] = m_clientUser;
        signal["sessionID"] = m_sessionID;
        signal["type"] = pending.type;
        signal["payload"] = std::move(payload);
        signal["isTestMode"] = "false";
        signals.push_back(std::move(signal));
    }
    // Our payloads are names and buckets; invalid UTF-8 would be a fault upstream, and drops the batch.
    return json::dump(signals).value_or("[]");
}

std::string AnalyticsClient::installationIdentifier(const std::filesystem::path& stateDirectory) {
    const std::string file = (stateDirectory / identifierFileName).string();
    if (!stateDirectory.empty()) {
        std::string stored;
        if (!platform::readWholeFile(file, stored)) {
            if (const auto id = Uuid::parse(text::trimmed(stored))) {
                return id->string();
            }
        }
    }
    const std::string fresh = Uuid::random().string();
    if (!stateDirectory.empty() && !platform::makeDirectories(stateDirectory.string())) {
        // Unsaved, the identifier serves this run all the same; the next run makes and tries to save another.
        std::ignore = platform::writeFileAtomically(file, fresh + "\n");
    }
    return fresh;
}

std::string AnalyticsClient::sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

} // namespace orrinel
