#include "core/engine/WorkConditions.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

TEST(WorkConditions, ReadinessFollowsPauseThenHeatThenBattery) {
    struct Case {
        WorkConditions conditions;
        QueueReadiness expected;
    };
    const Case cases[] = {
        {{.power = PowerState::battery,
          .thermal = ThermalState::critical,
          .renamesOnBatteryToo = false,
          .isPaused = true},
         QueueReadiness::paused()},
        {{.power = PowerState::battery, .thermal = ThermalState::fair}, QueueReadiness::run()},
        {{.power = PowerState::battery, .thermal = ThermalState::fair, .renamesOnBatteryToo = false},
         QueueReadiness::waitingForMains()},
        {{.thermal = ThermalState::critical, .renamesOnBatteryToo = false},
         QueueReadiness::waitingForCooling(ThermalState::critical)},
        {{.power = PowerState::battery, .thermal = ThermalState::serious, .renamesOnBatteryToo = false},
         QueueReadiness::waitingForCooling(ThermalState::serious)},
        {{.renamesOnBatteryToo = false}, QueueReadiness::run()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected.state));
        EXPECT_EQ(c.conditions.readiness(), c.expected);
        EXPECT_EQ(c.conditions.readiness().canRun(), c.expected.state == QueueReadiness::Case::run);
    }
    EXPECT_NE(QueueReadiness::waitingForCooling(ThermalState::serious),
              QueueReadiness::waitingForCooling(ThermalState::critical));
}

TEST(WorkConditions, TextForms) {
    EXPECT_EQ(PowerState::fromRawValue("battery"), PowerState::battery);
    EXPECT_FALSE(PowerState::fromRawValue("Battery"));
    EXPECT_FALSE(ThermalState::fromRawValue("hot"));
    for (ThermalState state : ThermalState::allCases()) {
        EXPECT_EQ(ThermalState::fromRawValue(state.rawValue()), state);
    }
}

} // namespace
} // namespace orrinel
