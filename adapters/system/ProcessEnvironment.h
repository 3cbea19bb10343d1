#pragma once

#include <map>
#include <string>

namespace orrinel {

// The variables of this process's environment as they are now, by name.
std::map<std::string, std::string> environmentSnapshot();

} // namespace orrinel
