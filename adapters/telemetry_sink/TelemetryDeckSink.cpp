#include "adapters/telemetry_sink/TelemetryDeckSink.h"

#include "core/model/Orrinel.h"
#include "platform/files/XdgDirectories.h"

namespace orrinel {

AnalyticsConfiguration TelemetryDeckSink::configuration(std::string appID) {
    AnalyticsConfiguration configuration;
    configuration.appID = std::move(appID);
    configuration.stateDirectory = platform::xdgDataHome() + "/" + std::string(Orrinel::bundleIdentifier);
    return configuration;
}

std::shared_ptr<TelemetryDeckSink> TelemetryDeckSink::make(AnalyticsConfiguration configuration) {
    std::shared_ptr<AnalyticsClient> client = AnalyticsClient::start(std::move(configuration));
    if (!client) {
        return nullptr;
    }
    return std::make_shared<TelemetryDeckSink>(std::move(client));
}

void TelemetryDeckSink::send(const Signal& signal) {
    m_client->send(signal.name(), signal.payload());
}

} // namespace orrinel
