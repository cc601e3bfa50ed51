#include "car/whole_car.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_time.h"
#include "engine/core/random.h"
#include "engine/core/same_everywhere_math.h"
#include "engine/scene/game_object.h"

namespace {
constexpr float kFlywheel = 100.0f;      // engine-speed step passed to the engine model
constexpr float kUnitsPerKmhSecond = 0.22f;
constexpr int kShiftDelaySteps = 10;     // the throttle reopens when the timer passes this
}  // namespace

WholeCar::WholeCar() : tyreSmokePath("tyresmoke/tyresmoke") {}

void WholeCar::UpdateCarTransform() {
    if (pause) return;

    RPM = ce.GetRpmFlywheel(speedKMH, gasON, gear, kFlywheel);
    if (isOponent) RPMFast = ce.GetRpmFromWheel(speedKMH, gear);

    float v;
    if (breaksON) {
        // Braking ignores throttle, gear and drag.
        if (speedKMH > 0.0f) {
            acceleration = 2.0f;
            v = std::max(0.0f, speedKMH - 2.0f);
        } else {
            acceleration = 0.0f;
            v = 0.0f;
        }
    } else {
        const float t = ce.GetTorque(RPM, gasON, gear);
        // Per step, not scaled by the step's duration.
        const float a = (t * power / 300.0f - airRes.GetAirResistanceN(speedKMH)) * 0.0044f;
        acceleration = a;
        v = speedKMH + a;
    }
    speedKMH = v;

    RotateWheels(speedKMH);
    FlameControl(RPM);

    speedTransform = speedKMH * engine::Time::fixedDeltaTime() * kUnitsPerKmhSecond;
    if (Car) Car->transform().translate(engine::Vec3(0.0f, 0.0f, speedTransform));
    else modelessZ += speedTransform;

    ShiftDelay();

    const bool c = SmokeSquilingTyreTracksCondition();
    SmokeTracks(c);

    if (sound && Car) fmz.CarSoundUpdate(gasON, RPM, c, Car->transform().position());
}

void WholeCar::changeGear(int to) {
    gasON = false;
    isshifting = true;
    gear = to;
    if (hasturbo && Car) fmz.BlowOffValve();  // a car with no model makes no sound
}

void WholeCar::shiftUP() {
    if (gear > 6) return;
    changeGear(gear + 1);
}

void WholeCar::shiftDOWN() {
    if (gear <= 0) return;
    changeGear(gear - 1);
}

void WholeCar::setGear(int g) {
    if (g >= 0 && g <= 6) gear = g;
}

void WholeCar::PauseGame(bool on) {
    fmz.PauseSoud(on);
    pause = on;
}

void WholeCar::releaseFMOD() { fmz.releaseFMOD(); }

void WholeCar::putBackOnLine() {
    gasON = false;
    breaksON = false;
    setGear(0);
    modelessZ = 0.0f;
    if (Car) {
        engine::Transform& t = Car->transform();
        const engine::Vec3 p = t.position();
        t.setPosition({p.x, p.y, 0.0f});
    }
}

void WholeCar::brakeToStop() {
    gasON = false;
    breaksON = true;
}

float WholeCar::z() const { return Car ? Car->transform().position().z : modelessZ; }

namespace {
// q turned about its own x axis by the rotation (c, s, 0, 0) (the cosine and sine of half
// the angle): q * (c, s, 0, 0), written out without the zero terms.
engine::Quat turnedAboutX(const engine::Quat& q, float c, float s) {
    return engine::Quat(q.w * c - q.x * s, q.x * c + q.w * s, q.y * c + q.z * s, q.z * c - q.y * s);
}
// Bit for bit, as two 64-bit words.
bool sameBits(const engine::Quat& a, const engine::Quat& b) {
    using Words = std::array<std::uint64_t, 2>;
    const Words x = std::bit_cast<Words>(a), y = std::bit_cast<Words>(b);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}
}  // namespace

void WholeCar::RotateWheels(float speed) {
    if (!fl || !fr || !rl || !rr) return;
    engine::Transform* const wheels[4] = {&fl->transform(), &fr->transform(), &rl->transform(), &rr->transform()};
    // All four turn by the same angle about their own x axis, so each wheel's rotation is the
    // one it had when the spin began turned by the whole angle since: set directly from one
    // sine and cosine a step, with nothing composed or normalised. A wheel whose rotation is
    // not the one last given (a new model, or the first step) starts the spin from where it
    // stands.
    bool restart = !wheelsSpun;
    for (int i = 0; i < 4; ++i) restart |= !sameBits(wheels[i]->localRotation(), wheelSpun[i]);
    if (restart) {
        for (int i = 0; i < 4; ++i) wheelStart[i] = glm::normalize(wheels[i]->localRotation());
        wheelHalfTurn = 0.0f;
        wheelsSpun = true;
    }
    const float degrees = engine::Time::fixedDeltaTime() * speed * 100.0f;
    // The half angle goes round once per two turns of the wheel: wrapping it there keeps the
    // quaternion continuous (a wrap at one turn would flip its sign).
    constexpr float kPeriod = 2.0f * glm::pi<float>();
    float half = wheelHalfTurn + glm::radians(degrees) * 0.5f;
    if (half >= kPeriod) half -= kPeriod;
    else if (half < 0.0f) half += kPeriod;
    if (!(half >= 0.0f && half < kPeriod)) {  // more than two turns in one step, or not finite
        half = std::isfinite(half) ? std::fmod(half, kPeriod) : 0.0f;
        if (half < 0.0f) half += kPeriod;
    }
    wheelHalfTurn = half;
    // Not std::cos and std::sin: their last bit differs between C libraries.
    const engine::SinCos turn = engine::sinCos(half);
    const float c = turn.cos, s = turn.sin;
    for (int i = 0; i < 4; ++i) {
        const engine::Quat spun = turnedAboutX(wheelStart[i], c, s);
        wheels[i]->setLocalRotation(spun);
        wheelSpun[i] = spun;
    }
}

void WholeCar::FlameControl(float rpm) {
    if (!flame) return;  // nothing to show: the cosmetic stream is left alone
    bool show = false;
    if (rpm > 6000.0f) {
        // About 1 step in 4 above 6000 rpm, 1 in 3 above 7000, 1 in 2 above 8000, every
        // step above 9000. Past 12000 the count goes negative, which also shows the flame.
        // Looks only: the cosmetic stream, so the flame never shifts a race's draws.
        const float count = std::clamp(11.0f - rpm / 1000.0f, -1.0f, 11.0f);
        const int n = static_cast<int>(std::trunc(count));
        show = engine::CosmeticRandom::range(0, n) == 0;
    }
    FlameSetActive(show);
}

void WholeCar::FlameSetActive(bool onOff) {
    if (flame) flame->setActive(onOff);
}

void WholeCar::ShiftDelay() {
    if (!isshifting) return;
    ++timer;
    if (timer > kShiftDelaySteps) {
        isshifting = false;
        gasON = true;
        timer = 0;
    }
}

bool WholeCar::SmokeSquilingTyreTracksCondition() const { return (breaksON || gear == 1) && speedKMH > 5.0f; }

void WholeCar::SmokeTracks(bool onoff) {
    // With the condition off the tracks only close their strip and never read the wheel
    // positions, so the world positions are worked out only while squealing, and a strip
    // already closed is not closed again.
    const engine::Vec3 unused(0.0f);
    if (rl && (onoff || trackLeftOpen)) trackLeft.TyreTracksRefresh(onoff ? rl->transform().position() : unused, onoff);
    if (rr && (onoff || trackRightOpen)) trackRight.TyreTracksRefresh(onoff ? rr->transform().position() : unused, onoff);
    if (rl) trackLeftOpen = onoff;
    if (rr) trackRightOpen = onoff;
    if (tyreSmoke0 && tyreSmoke1) {
        if (auto* e = tyreSmoke0->getComponent<engine::ParticleEmitter>()) e->emitting = onoff;
        if (auto* e = tyreSmoke1->getComponent<engine::ParticleEmitter>()) e->emitting = onoff;
    }
}
