#pragma once

#include "core/model/Strings.h"

namespace orrinel {

// The environment of this process, read at each lookup.
Strings::EnvironmentLookup processEnvironment();

} // namespace orrinel
