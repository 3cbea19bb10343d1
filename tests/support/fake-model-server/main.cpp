// fake-model-server: answers like a local OpenAI-compatible model server on 127.0.0.1, from a script.
//
//   fake-model-server --ports 8080,11434,1234 [--script answers.json]
//
// Binds the first of the ports that is free and prints "listening 127.0.0.1:<port>"; then one line per chat,
// "chat <when>" or "chat default", and "held <when>" when that answer waits for its file first. A chat that
// asks for a stream (a caption) gets the answer's title as its streamed text. Ends on SIGTERM or SIGINT, also
// while an answer is held.
#include "tests/support/fake-model-server/FakeModelScript.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using orrinel::testing::FakeModelScript;

std::optional<std::vector<int>> portsFrom(const std::string& list) {
    std::vector<int> ports;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 5) {
            return std::nullopt;
        }
        const int port = std::stoi(item);
        if (port < 1 || port > 65535) {
            return std::nullopt;
        }
        ports.push_back(port);
        start = comma + 1;
    }
    return ports;
}

int usage() {
    std::cerr << "usage: fake-model-server --ports PORT[,PORT...] [--script FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    std::optional<std::vector<int>> ports;
    FakeModelScript script;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ports" && i + 1 < argc) {
            ports = portsFrom(argv[++i]);
            if (!ports) {
                return usage();
            }
        } else if (argument == "--script" && i + 1 < argc) {
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) {
                std::cerr << "fake-model-server: cannot read " << argv[i] << "\n";
                return 2;
            }
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto read = FakeModelScript::fromJsonText(text);
            if (!read) {
                std::cerr << "fake-model-server: " << argv[i] << ": " << read.error() << "\n";
                return 2;
            }
            script = std::move(*read);
        } else {
            return usage();
        }
    }
    if (!ports) {
        return usage();
    }

    // Handled by sigwait below, in no other thread.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    std::mutex output;
    auto say = [&output](const std::string& line) {
        std::lock_guard lock(output);
        std::cout << line << std::endl;
    };

    httplib::Server server;
    // Without SO_REUSEPORT: a port another server listens on must be refused, not shared with it.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.Get("/v1/models", [&script](const httplib::Request&, httplib::Response& response) {
        response.set_content(script.modelsBody(), "application/json");
    });
    std::atomic<bool> stopping{false};
    server.Post("/v1/chat/completions",
                [&script, &say, &stopping](const httplib::Request& request, httplib::Response& response) {
                    const auto choice = script.choose(FakeModelScript::userMessage(request.body));
                    if (!choice.holdUntil.empty()) {
                        say("held " + choice.matched.value_or("default"));
                        while (!stopping && !std::filesystem::exists(choice.holdUntil)) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        }
                    }
                    say("chat " + choice.matched.value_or("default"));
                    if (FakeModelScript::wantsStream(request.body)) {
                        response.set_content(script.streamBody(choice.fields), "text/event-stream");
                    } else {
                        response.set_content(script.completionBody(choice.fields), "application/json");
                    }
                });

    std::optional<int> bound;
    for (const int port : *ports) {
        if (server.bind_to_port("127.0.0.1", port)) {
            bound = port;
            break;
        }
    }
    if (!bound) {
        std::cerr << "fake-model-server: none of the ports is free\n";
        return 1;
    }
    std::thread listening([&server] { server.listen_after_bind(); });
    say("listening 127.0.0.1:" + std::to_string(*bound));

    int delivered = 0;
    sigwait(&ending, &delivered);
    stopping = true;
    server.stop();
    listening.join();
    return 0;
}
