/*
 * Looks up horsepower in a constant table indexed by car id.
 */
#include "car/car_power.h"

#include <array>
#include <string>

#include "engine/core/log.h"

namespace {
constexpr std::array<float, 11> kPowerHP{250, 265, 275, 300, 325, 350, 375, 400, 425, 435, 450};
}  // namespace

float CarPower::CarPowerHP(int carID) {
    // Checked before the cast below, where a negative id would become a huge index.
    if (carID < 0 || carID >= static_cast<int>(kPowerHP.size())) {
        engine::Log::error("Car power not defined for car: " + std::to_string(carID));
        return kPowerHP[0];
    }
    return kPowerHP[static_cast<std::size_t>(carID)];
}
