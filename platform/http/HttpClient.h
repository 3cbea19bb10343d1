#pragma once

#include "core/foundation/Expected.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

struct HttpRequest {
    enum class Method { get, post };

    Method method = Method::get;
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    // Only 127.0.0.1 or ::1, never through a proxy: for servers that may see file contents.
    bool loopbackOnly = false;
    std::chrono::milliseconds connectTimeout{10'000};
    // Ends a transfer that moved no byte for this long; zero waits as long as the caller does.
    std::chrono::milliseconds idleTimeout{30'000};
    // Ends the whole transfer once this much time has passed on the continuous clock, which keeps counting
    // while the machine sleeps; zero: no such limit. Kept by the calling thread itself, so that a request
    // under a time limit costs no thread of its own.
    std::chrono::milliseconds timeLimit{0};
    std::size_t maxResponseBytes = 1 << 20;
    // Up to 10 redirects; from a loopback address only to loopback addresses, otherwise only to https.
    bool followRedirects = false;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    friend bool operator==(const HttpResponse&, const HttpResponse&) = default;
};

struct HttpFailure {
    enum class Kind {
        refusedAddress,  // the address is not one this request may reach
        couldNotConnect, // nothing listens there, or the name does not resolve
        timedOut,
        tooLarge, // the answer passed maxResponseBytes
        cancelled,
        aborted, // the stream's receiver asked to stop
        failed,
    };
    Kind kind;
    std::string description;
    int transferCode = 0; // libcurl's CURLcode when the transfer itself failed
    friend bool operator==(const HttpFailure&, const HttpFailure&) = default;
};

// Plain http goes only to the loopback interface; everything else must be https.
bool isLoopbackUrl(std::string_view url);

// Blocks until the answer is in, the transfer fails, or stop is requested (which aborts it at once).
// Any HTTP status counts as an answer; redirects are not followed.
Expected<HttpResponse, HttpFailure> performHttp(const HttpRequest& request, std::stop_token stop = {});

// The receiving side of a streamed answer.
struct HttpStreamReceiver {
    // The final answer's status (after redirects), once: before its first body byte, or at its end when it
    // has no body. False ends the transfer as aborted.
    std::function<bool(long status)> onStatus;
    // Body bytes in the order they arrive. False ends the transfer as aborted.
    std::function<bool(std::string_view bytes)> onBody;
};

// Like performHttp, but the body goes to the receiver as it arrives instead of being held (maxResponseBytes
// does not apply). Gives the final status.
Expected<long, HttpFailure> streamHttp(const HttpRequest& request, const HttpStreamReceiver& receiver,
                                       std::stop_token stop = {});

} // namespace orrinel
