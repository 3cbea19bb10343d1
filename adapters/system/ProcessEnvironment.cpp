#include "adapters/system/ProcessEnvironment.h"

#include <cstdlib>
#include <string>

namespace orrinel {

Strings::EnvironmentLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

} // namespace orrinel
