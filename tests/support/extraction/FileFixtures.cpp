#include "tests/support/extraction/FileFixtures.h"

#include "platform/process/ChildProcess.h"

#include <fstream>
#include <sstream>

namespace orrinel::testing {

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool run(const std::string& commandLine) {
    platform::ChildProcess::Options options;
    options.output = platform::ChildProcess::Stream::discarded;
    options.error = platform::ChildProcess::Stream::discarded;
    auto shell = platform::ChildProcess::spawn({"/bin/sh", "-c", commandLine}, options);
    return shell && platform::exitedCleanly(shell->wait());
}

std::string shellQuoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

} // namespace orrinel::testing
