#pragma once

#include "core/model/TelemetrySink.h"
#include "platform/analytics/AnalyticsClient.h"

#include <memory>
#include <string>

namespace orrinel {

// Hands each usage signal, by its own name and with its own parameters, to its analytics client. Queueing,
// batching and delivery are the client's; the sink reports nothing back. The composition makes the one sink
// of the process and decides how long it lives; the UI-test mode makes none.
class TelemetryDeckSink : public TelemetrySink {
public:
    // The client's configuration for an app identifier: the service's own address, the installation's
    // identifier kept in the application-support folder.
    static AnalyticsConfiguration configuration(std::string appID);
    // A sink over a client started with the configuration; none, and no client at all, when the configuration
    // has no app identifier.
    static std::shared_ptr<TelemetryDeckSink> make(AnalyticsConfiguration configuration);

    explicit TelemetryDeckSink(std::shared_ptr<AnalyticsClient> client) : m_client(std::move(client)) {}

    void send(const Signal& signal) override;

private:
    const std::shared_ptr<AnalyticsClient> m_client;
};

} // namespace orrinel
