/*
 * Boils the power supply and thermal trees of sysfs down to one answer each. Small helpers read an
 * attribute's first line, parse it strictly as an integer and list a folder's entries; they report
 * failure as none or a shorter list, which the two public functions treat as nothing to act on.
 * Each call reads the tree afresh and keeps no state between calls.
 */
#include "app/shell/desktop/SysfsReadings.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orrinel::sysfs {
namespace {

// The first line of a small attribute file, without its line break; none when it cannot be read.
std::optional<std::string> attribute(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::string line;
    if (!stream || !std::getline(stream, line)) {
        return std::nullopt;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// The whole line must be a number: "45000" gives 45000, while "45000 mC", "+5", an empty line or a
// value too large for long long gives none.
std::optional<long long> integerAttribute(const std::filesystem::path& file) {
    const auto text = attribute(file);
    if (!text) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text->data() + text->size();
    const auto [next, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || next != end) {
        return std::nullopt;
    }
    return value;
}

// An empty prefix matches every entry. A missing root gives an empty list, and an error midway
// keeps the entries found so far. The order is whatever the file system gives, so callers must not
// rely on it.
std::vector<std::filesystem::path> entries(const std::filesystem::path& root, std::string_view prefix) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(prefix)) {
            found.push_back(it->path());
        }
    }
    return found;
}

} // namespace

// A discharging battery is only noted, while an online supply of another type ends the search. So
// a discharging battery beside a mains supply with online 0 gives true, and with online 1 gives
// false, whichever of the two is listed first.
bool isOnBattery(const std::filesystem::path& root) {
    bool systemBatteryDischarging = false;
    for (const auto& supply : entries(root, "")) {
        const auto type = attribute(supply / "type");
        if (!type) {
            continue;
        }
        // A supply without a scope belongs to the system.
        if (attribute(supply / "scope").value_or("System") == "Device") {
            continue;
        }
        if (*type == "Battery") {
            // An unreadable status is an empty optional, which never equals "Discharging".
            systemBatteryDischarging =
                systemBatteryDischarging || attribute(supply / "status") == "Discharging";
        } else if (integerAttribute(supply / "online").value_or(1) != 0) {
            // A supply whose state cannot be read counts as online: a fault never holds the work back.
            return false;
        }
    }
    return systemBatteryDischarging;
}

ThermalState thermalState(const std::filesystem::path& root) {
    ThermalState hottest = ThermalState::nominal;
    for (const auto& zone : entries(root, "thermal_zone")) {
        if (attribute(zone / "mode") == "disabled") {
            continue;
        }
        const auto temperature = integerAttribute(zone / "temp");
        if (!temperature) {
            continue;
        }
        // Trips are tried from 0 upwards, and the first number without a type file ends the zone,
        // so a gap in the numbering would hide the trips after it.
        for (int trip = 0;; ++trip) {
            const std::string stem = "trip_point_" + std::to_string(trip);
            const auto type = attribute(zone / (stem + "_type"));
            if (!type) {
                break;
            }
            const auto at = integerAttribute(zone / (stem + "_temp"));
            // Both numbers are compared raw, as sysfs gives them in the same unit. At 96000, a
            // passive trip at 95000 is reached and a critical one at 105000 is not, so the zone
            // counts as serious.
            if (!at || *at <= 0 || *temperature < *at) {
                continue;
            }
            // A trip of another type stays nominal and so cannot raise the result.
            ThermalState reached = ThermalState::nominal;
            if (*type == "critical" || *type == "hot") {
                reached = ThermalState::critical;
            } else if (*type == "passive") {
                reached = ThermalState::serious;
            } else if (*type == "active") {
                reached = ThermalState::fair;
            }
            // Trips need not be sorted by temperature, so each is checked and the highest state
            // kept. This needs ThermalState to order nominal, fair, serious, critical.
            if (reached > hottest) {
                hottest = reached;
            }
        }
    }
    return hottest;
}

} // namespace orrinel::sysfs
