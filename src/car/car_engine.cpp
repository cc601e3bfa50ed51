#include "car/car_engine.h"

#include <algorithm>
#include <array>

namespace {

// Speed in km/h at which the wheels turn the engine at 8000 rpm, by gear.
constexpr std::array<float, 8> kGearSpeed{1, 50, 100, 150, 200, 250, 300, 350};
// Engine torque (x10) by thousands of rpm.
constexpr std::array<float, 10> kTorque{13, 130, 160, 200, 200, 200, 200, 200, 180, 50};

}  // namespace

float CarTransmission::GetGearRatio(int gear) const {
    if (gear < 1) return 0.0f;
    const int i = std::min(gear, 7);
    return 8000.0f / (kGearSpeed[static_cast<std::size_t>(i)] * 11.81f);
}

float CarEngine::GetRpmFromWheel(float speed, int gear) const {
    return ct.GetGearRatio(gear) * speed * 11.81f;
}

float CarEngine::TorqueCurve(float rpm) {
    const float thousands = rpm / 1000.0f;
    // Negative (and NaN) rpm use the first band; huge values are capped before the cast.
    int i = 0;
    if (thousands >= 9.0f)
        i = 9;
    else if (thousands >= 0.0f)
        i = static_cast<int>(thousands);
    const int j = i == 9 ? 9 : i + 1;
    const float f = std::clamp(thousands - static_cast<float>(i), 0.0f, 1.0f);
    const float lo = kTorque[static_cast<std::size_t>(i)];
    const float hi = kTorque[static_cast<std::size_t>(j)];
    float t = (lo + (hi - lo) * f) / 10.0f;
    if (rpm > 9000.0f) t = 0.0f;
    torquePrivate = t;
    return t;
}

float CarEngine::GetTorque(float rpm, bool gasON, int gear) {
    if (!gasON) return 0.0f;
    return TorqueCurve(rpm) * ct.GetGearRatio(gear);
}

float CarEngine::GetRpmFlywheel(float speed, bool gasON, int gear, float flywheel) {
    const float w = GetRpmFromWheel(speed, gear);
    const float r = rpmFlywheel;
    float n;
    if (!gasON) {
        n = r < 500.0f ? 500.0f : r - flywheel;
    } else if (gear == 1) {
        // The engine never turns slower than the wheels; above them it sinks slowly.
        n = r > w ? r - flywheel / 5.0f : w;
    } else if (gear >= 2) {
        n = r > w + 3.0f * flywheel ? r - 3.0f * flywheel : w;
    } else if (gear == 0) {
        // Neutral: rev up by the last torque value, thrown back by the limiter past 7700.
        n = r > 7700.0f ? r - 500.0f : r + torquePrivate * flywheel / 10.0f;
    } else {
        return r;
    }
    rpmFlywheel = n;
    return n;
}
