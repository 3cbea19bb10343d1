#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <time.h>

namespace orrinel {
namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<UrlParts> parseUrl(std::string_view url) {
    initialiseCurlOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    for (auto [part, target] :
         {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
        char* value = nullptr;
        if (curl_url_get(handle.get(), part, &value, 0) != CURLUE_OK) {
            return std::nullopt;
        }
        *target = value;
        curl_free(value);
    }
    return parts;
}

bool isLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "[::1]";
}

bool isLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

// Second guard below the address check: whatever curl resolved, a loopback-only socket connects nowhere else.
curl_socket_t openLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
    if (!isLoopbackAddress(&address->addr)) {
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Where a transfer's body goes: one callback for both the bounded and the streamed form.
struct Sink {
    std::function<bool(CURL*, std::string_view)> consume;
    bool aborted = false;
    CURL* easy = nullptr;
    std::size_t received = 0; // body bytes so far: the idle limit watches it move
};

size_t receive(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    sink->received += bytes;
    if (!sink->consume(sink->easy, std::string_view(data, bytes))) {
        sink->aborted = true;
        return 0;
    }
    return bytes;
}

// Time on the continuous clock (CLOCK_BOOTTIME), for the time limit.
std::chrono::nanoseconds continuousNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

HttpFailure failureOf(CURLcode code, const char* detail) {
    const std::string description = detail[0] ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {HttpFailure::Kind::couldNotConnect, description, code};
    case CURLE_OPERATION_TIMEDOUT:
        return {HttpFailure::Kind::timedOut, description, code};
    default:
        return {HttpFailure::Kind::failed, description, code};
    }
}

// Runs one transfer to its end; the body goes to the sink. Gives the final status, or why there is none (a
// sink that refused bytes gives `aborted`).
Expected<long, HttpFailure> transfer(const HttpRequest& request, Sink& sink, std::stop_token stop) {
    const auto parts = parseUrl(request.url);
    const bool loopback = parts && isLoopbackHost(parts->host);
    const bool allowed = parts && (loopback ? (parts->scheme == "http" || parts->scheme == "https")
                                            : (parts->scheme == "https" && !request.loopbackOnly));
    if (!allowed) {
        return unexpected(
            HttpFailure{HttpFailure::Kind::refusedAddress, "address not allowed: " + request.url});
    }
    if (stop.stop_requested()) {
        return unexpected(HttpFailure{HttpFailure::Kind::cancelled, "cancelled"});
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!easy || !multi) {
        return unexpected(HttpFailure{HttpFailure::Kind::failed, "could not start a transfer"});
    }
    curl_slist* headerList = nullptr;
    for (const std::string& header : request.headers) {
        headerList = curl_slist_append(headerList, header.c_str());
    }
    if (request.method == HttpRequest::Method::post) {
        // No "Expect: 100-continue" before a larger body: servers that never answer it (cpp-httplib's, which
        // llama.cpp's server is built on) would hold every request until curl gives up waiting.
        headerList = curl_slist_append(headerList, "Expect:");
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList, curl_slist_free_all);

    char errorText[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    sink.easy = h;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    if (request.followRedirects) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        // Loopback redirects stay on loopback through the socket guard below.
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, loopback ? "http,https" : "https");
    } else {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    }
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    if (request.method == HttpRequest::Method::post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (loopback) {
        // Environment proxies must never see what goes to a local server.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openLoopbackSocket);
    }

    curl_multi_add_handle(multi.get(), h);
    CURLM* multiHandle = multi.get();
    std::stop_callback wake(stop, [multiHandle] { curl_multi_wakeup(multiHandle); });
    int running = 1;
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    bool idle = false;
    // The idle limit is ours, not curl's low-speed check: that one averages over several seconds, so a
    // transfer that stops dead would run on for longer than the limit.
    const bool watchesIdle = request.idleTimeout.count() > 0;
    auto lastMove = std::chrono::steady_clock::now();
    std::size_t lastReceived = 0;
    const bool limited = request.timeLimit.count() > 0;
    const auto limitEnds = continuousNow() + request.timeLimit;
    bool overLimit = false;
    while (true) {
        if (curl_multi_perform(multiHandle, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool finished = false;
        while (CURLMsg* message = curl_multi_info_read(multiHandle, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) {
            break;
        }
        if (stop.stop_requested()) {
            cancelled = true;
            break;
        }
        int wait = watchesIdle ? 250 : 1000;
        if (limited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(limitEnds - continuousNow());
            if (left.count() <= 0) {
                overLimit = true;
                break;
            }
            wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait, left.count()));
        }
        curl_multi_poll(multiHandle, nullptr, 0, wait, nullptr);
        if (stop.stop_requested()) {
            cancelled = true;
            break;
        }
        if (watchesIdle) {
            const auto now = std::chrono::steady_clock::now();
            if (sink.received != lastReceived) {
                lastReceived = sink.received;
                lastMove = now;
            } else if (now - lastMove > request.idleTimeout) {
                idle = true;
                break;
            }
        }
    }
    curl_multi_remove_handle(multiHandle, h);

    if (cancelled) {
        return unexpected(HttpFailure{HttpFailure::Kind::cancelled, "cancelled"});
    }
    if (idle) {
        return unexpected(HttpFailure{HttpFailure::Kind::timedOut, "no data arrived within the time limit",
                                      CURLE_OPERATION_TIMEDOUT});
    }
    if (overLimit) {
        return unexpected(HttpFailure{HttpFailure::Kind::timedOut,
                                      "the answer did not come within the time limit",
                                      CURLE_OPERATION_TIMEDOUT});
    }
    if (sink.aborted) {
        return unexpected(HttpFailure{HttpFailure::Kind::aborted, "stopped by the receiver", result});
    }
    if (result != CURLE_OK) {
        return unexpected(failureOf(result, errorText));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

} // namespace

bool isLoopbackUrl(std::string_view url) {
    const auto parts = parseUrl(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && isLoopbackHost(parts->host);
}

Expected<HttpResponse, HttpFailure> performHttp(const HttpRequest& request, std::stop_token stop) {
    std::string body;
    bool overflowed = false;
    Sink sink;
    sink.consume = [&](CURL*, std::string_view bytes) {
        if (body.size() + bytes.size() > request.maxResponseBytes) {
            overflowed = true;
            return false;
        }
        body.append(bytes);
        return true;
    };
    auto status = transfer(request, sink, stop);
    if (!status) {
        if (overflowed) {
            return unexpected(
                HttpFailure{HttpFailure::Kind::tooLarge,
                            "answer larger than " + std::to_string(request.maxResponseBytes) + " bytes"});
        }
        return unexpected(status.error());
    }
    return HttpResponse{*status, std::move(body)};
}

Expected<long, HttpFailure> streamHttp(const HttpRequest& request, const HttpStreamReceiver& receiver,
                                       std::stop_token stop) {
    bool statusGiven = false;
    Sink sink;
    sink.consume = [&](CURL* easy, std::string_view bytes) {
        if (!statusGiven) {
            // Bodies of followed redirects never reach here, so this is the final answer's status.
            statusGiven = true;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (receiver.onStatus && !receiver.onStatus(status)) {
                return false;
            }
        }
        return !receiver.onBody || receiver.onBody(bytes);
    };
    auto status = transfer(request, sink, stop);
    if (status && !statusGiven && receiver.onStatus && !receiver.onStatus(*status)) {
        return unexpected(HttpFailure{HttpFailure::Kind::aborted, "stopped by the receiver"});
    }
    return status;
}

} // namespace orrinel
