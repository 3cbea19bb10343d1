#include "platform/timezone/HostTimeZone.h"

#include "core/foundation/IcuBridge.h"

#include <unicode/timezone.h>

#include <memory>

namespace orrinel::platform {

std::string hostTimeZoneId() {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    zone->getID(id);
    return icu_bridge::toUtf8(id);
}

} // namespace orrinel::platform
