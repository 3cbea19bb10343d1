#pragma once

#include "core/foundation/Json.h"

#include <QLocalSocket>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace orrinel::bench {

// Talks to the UI-test probe of a running program: one JSON request per line, one JSON answer per line.
class ProbeClient {
public:
    // Connected once the program listens on `socket`, trying every few milliseconds; none after `limit`.
    static std::unique_ptr<ProbeClient> connect(const std::filesystem::path& socket,
                                                std::chrono::milliseconds limit);

    // The answer to one request; none when it does not come within `limit` or cannot be read.
    std::optional<json::Value> ask(std::string_view request, std::chrono::milliseconds limit);

private:
    QLocalSocket m_socket;
};

} // namespace orrinel::bench
