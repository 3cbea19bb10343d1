#pragma once

#include "core/foundation/RawValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orrinel {

// Where the machine draws power from.
class PowerState {
public:
    enum Value : uint8_t { mains, battery };

    constexpr PowerState(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<PowerState, 2> allCases() { return {mains, battery}; }
    constexpr std::string_view rawValue() const { return m_value == mains ? "mains" : "battery"; }
    static constexpr std::optional<PowerState> fromRawValue(std::string_view raw) {
        return caseWithRawValue<PowerState>(raw);
    }

private:
    Value m_value;
};

// How hot the machine runs, in rising order.
class ThermalState {
public:
    enum Value : uint8_t { nominal, fair, serious, critical };

    constexpr ThermalState(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<ThermalState, 4> allCases() { return {nominal, fair, serious, critical}; }
    constexpr std::string_view rawValue() const {
        constexpr std::string_view raw[] = {"nominal", "fair", "serious", "critical"};
        return raw[m_value];
    }
    static constexpr std::optional<ThermalState> fromRawValue(std::string_view raw) {
        return caseWithRawValue<ThermalState>(raw);
    }

private:
    Value m_value;
};

// Whether queued work may run now.
struct QueueReadiness {
    // waitingForHistory: the rename history cannot be written (a full disk, no permission), and no file may
    // be renamed without its record.
    enum class Case { waitingForCooling, run, paused, waitingForMains, waitingForHistory };

    Case state = Case::run;
    ThermalState thermal = ThermalState::nominal; // meaningful for waitingForCooling only

    static QueueReadiness run() { return {Case::run, ThermalState::nominal}; }
    static QueueReadiness paused() { return {Case::paused, ThermalState::nominal}; }
    static QueueReadiness waitingForMains() { return {Case::waitingForMains, ThermalState::nominal}; }
    static QueueReadiness waitingForHistory() { return {Case::waitingForHistory, ThermalState::nominal}; }
    static QueueReadiness waitingForCooling(ThermalState thermal) {
        return {Case::waitingForCooling, thermal};
    }

    bool canRun() const { return state == Case::run; }

    friend bool operator==(const QueueReadiness& a, const QueueReadiness& b) {
        return a.state == b.state && (a.state != Case::waitingForCooling || a.thermal == b.thermal);
    }
};

// The inputs of the readiness decision.
struct WorkConditions {
    PowerState power = PowerState::mains;
    ThermalState thermal = ThermalState::nominal;
    bool renamesOnBatteryToo = true;
    bool isPaused = false;
    // Whether the rename history could be written when last tried.
    bool historyWritable = true;

    // A pause hides the rest; a history that cannot be written hides heat and battery, being a fault the user
    // has to see; heat hides battery.
    QueueReadiness readiness() const {
        if (isPaused) {
            return QueueReadiness::paused();
        }
        if (!historyWritable) {
            return QueueReadiness::waitingForHistory();
        }
        if (thermal == ThermalState::serious || thermal == ThermalState::critical) {
            return QueueReadiness::waitingForCooling(thermal);
        }
        if (power == PowerState::battery && !renamesOnBatteryToo) {
            return QueueReadiness::waitingForMains();
        }
        return QueueReadiness::run();
    }

    friend bool operator==(const WorkConditions&, const WorkConditions&) = default;
};

} // namespace orrinel
