#include "race/time_slip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

void TimeSlip::reset(double startZ, double finishZ, double dt) {
    finishZ_ = finishZ;
    dt_ = dt;
    steps_ = 0;
    goStep_ = -1;
    startFrom(startZ);
    shiftCount_ = 0;
}

void TimeSlip::startFrom(double z) {
    startZ_ = z;
    z_ = static_cast<float>(z);
    next_ = -std::numeric_limits<double>::infinity();
    nextF_ = -std::numeric_limits<float>::infinity();
    launchStep_ = -1;
    crossed_.fill(-1.0);
    trapStart_ = -1.0;
    eighthRate_ = 0.0;
}

void TimeSlip::go() { goStep_ = steps_; }

double TimeSlip::markZ(int m) const { return m == kFinish ? finishZ_ : startZ_ + kMarkDistance[m]; }

void TimeSlip::sample(double z0, double z1, long index) {
    if (!(z1 > z0)) {
        // Standing still before the start signal: the car starts from here.
        if (goStep_ < 0 && z1 == z0) startFrom(z1);
        return;
    }
    if (launchStep_ < 0) launchStep_ = index;
    // The moment inside this step at which the car is at z, in steps since reset.
    const double rate = z1 - z0;
    auto at = [&](double z) { return static_cast<double>(index) + (z - z0) / rate; };
    for (int m = 0; m < kMarkCount; ++m) {
        const double z = markZ(m);
        if (crossed_[m] < 0.0 && z0 < z && z <= z1) {
            crossed_[m] = at(z);
            if (m == kEighth) eighthRate_ = rate;
        }
    }
    const double trapZ = finishZ_ - kTrapLength;
    if (trapStart_ < 0.0 && z0 < trapZ && trapZ <= z1) trapStart_ = at(trapZ);
    updateNext();
}

// The nearest z still to be reached: a mark or the start of the trap.
void TimeSlip::updateNext() {
    next_ = std::numeric_limits<double>::infinity();
    for (int m = 0; m < kMarkCount; ++m)
        if (crossed_[m] < 0.0) next_ = std::min(next_, markZ(m));
    if (trapStart_ < 0.0) next_ = std::min(next_, finishZ_ - kTrapLength);
    // Never above next_, so a single-precision step never passes it unseen.
    nextF_ = static_cast<float>(next_);
    if (static_cast<double>(nextF_) > next_) nextF_ = std::nextafter(nextF_, -std::numeric_limits<float>::infinity());
}

void TimeSlip::upshift(int from, int to, float rpm, int rating) {
    if (reached(kFinish) || shiftCount_ >= kMaxShifts) return;
    shifts_[static_cast<std::size_t>(shiftCount_++)] = {from, to, rpm, rating};
}

CarFigures TimeSlip::figures() const {
    CarFigures r;
    r.reaction = launchStep_ >= 0 && goStep_ >= 0 ? static_cast<double>(launchStep_ - goStep_) * dt_ : kNaN;
    for (int m = 0; m < kMarkCount; ++m)
        r.et[static_cast<std::size_t>(m)] =
            crossed_[m] >= 0.0 ? (crossed_[m] - static_cast<double>(launchStep_)) * dt_ : kNaN;
    const double perStep = kUnitsPerKmhSecond * dt_;  // units moved in a step per km/h
    r.eighthKmh = reached(kEighth) ? eighthRate_ / perStep : kNaN;
    r.trapKmh = reached(kFinish) && trapStart_ >= 0.0
                    ? kTrapLength / (kUnitsPerKmhSecond * (crossed_[kFinish] - trapStart_) * dt_)
                    : kNaN;
    return r;
}
