#pragma once

#include "core/engine/WorkConditions.h"

#include <filesystem>

namespace orrinel::sysfs {

inline const std::filesystem::path powerSupplyRoot = "/sys/class/power_supply";
inline const std::filesystem::path thermalRoot = "/sys/class/thermal";

// On battery only when a system battery (not a device's own, such as a mouse's: scope "Device") is
// discharging and no other system supply (mains, USB) is online. A missing or unreadable tree, or a battery
// whose state cannot be read, counts as mains.
bool isOnBattery(const std::filesystem::path& root = powerSupplyRoot);

// The hottest state over the enabled thermal zones, each zone's temperature held against its trip points:
//   critical  at or above a "critical" or "hot" trip (the kernel is about to shut down or act in alarm),
//   serious   at or above a "passive" trip (the kernel throttles the processor),
//   fair      at or above an "active" trip (fans run),
//   nominal   otherwise.
// Disabled zones and trip points at or below zero are ignored; a zone whose temperature cannot be read plays
// no part; with nothing readable the answer is nominal.
ThermalState thermalState(const std::filesystem::path& root = thermalRoot);

} // namespace orrinel::sysfs
