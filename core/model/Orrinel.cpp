#include "core/model/Orrinel.h"

#include "core/model/BuildBundleInformation.h"

namespace orrinel {

const std::string_view Orrinel::version = build_information::version;

} // namespace orrinel
