#include "adapters/system/ProcessEnvironment.h"

#include <string_view>
#include <unistd.h>

namespace orrinel {

std::map<std::string, std::string> environmentSnapshot() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (const auto equals = text.find('='); equals != std::string_view::npos) {
            variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
    }
    return variables;
}

} // namespace orrinel
