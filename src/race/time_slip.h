#pragma once
// The time slip of one car: what a drag strip's timing hands the driver after a run. Fed
// one sample per fixed step (where the car stood before and after the step), it times the
// launch and the crossing of each mark; nothing here touches the engine, the store or the
// heap, so it costs the fixed step a few comparisons.
//
// Rules (docs/time_slip.md):
// - The clock counts the steps fed since reset(); go() notes the start signal between two
//   steps. Steps the owner does not feed (a paused race) do not count.
// - Launch: the first step that moves the car off its start position. R/T is from GO to
//   the start of that step, exact to the step. Until GO, a step in which the car stands
//   still makes its position the start position again (a car rolling to a stop after a
//   restart starts from where it stopped).
// - ET of a mark: from the launch to the moment the car reaches the mark, interpolated
//   linearly inside the step in which it happens (a step moves the car at a constant rate).
//   A mark is reached in the step with before < mark <= after, so one met exactly at a step
//   boundary is reached at the end of that step.
// - Marks at 60 ft, 330 ft, 1/8 mile and 1000 ft from the start position, and the finish
//   line where the scene puts it. Speeds are the read-out's: 0.22 scene units a second per
//   km/h; the 1/8-mile speed is the rate of the step that reaches it, the trap speed the
//   average over the last 66 ft before the line.
// - Upshifts of the player are kept until the car reaches the line (at most kMaxShifts).
#include <array>

#include "progress/run_record.h"

class TimeSlip {
public:
    enum Mark { k60ft, k330ft, kEighth, k1000ft, kFinish, kMarkCount };
    static_assert(kMarkCount == CarFigures::kMarks);
    static constexpr double kMarkDistance[kFinish] = {18.288, 100.584, 201.168, 304.8};
    static constexpr double kTrapLength = 20.1168;   // 66 ft before the line
    static constexpr double kUnitsPerKmhSecond = 0.22;
    static constexpr int kMaxShifts = 16;

    // A new run: the car stands at `startZ`; the line is at `finishZ` (scene units); steps
    // last `dt` seconds.
    void reset(double startZ, double finishZ, double dt = 0.02);
    // The start signal, between two steps.
    void go();
    // One fixed step that moved the car from z0 to z1. Most steps cross nothing: two
    // comparisons, the rest only when something happens.
    void step(double z0, double z1) {
        const long index = steps_++;
        z_ = static_cast<float>(z1);
        if (z1 >= next_ || !(z1 > z0)) [[unlikely]]
            sample(z0, z1, index);
    }
    // The same for a step that moved the car by `dz` from where the last step left it, added
    // in the same single precision as the car's own position (bit for bit the same z).
    void advance(float dz) {
        const float z0 = z_;
        const float z1 = z0 + dz;
        z_ = z1;
        const long index = steps_++;
        if (z1 >= nextF_ || !(z1 > z0)) [[unlikely]]
            sample(z0, z1, index);
    }
    void upshift(int from, int to, float rpm, int rating);

    // The figures so far (NaN where not reached) and the upshifts.
    CarFigures figures() const;
    const std::array<RunShift, kMaxShifts>& shifts() const { return shifts_; }
    int shiftCount() const { return shiftCount_; }
    bool launched() const { return launchStep_ >= 0; }
    bool reached(Mark m) const { return crossed_[m] >= 0.0; }

private:
    double markZ(int m) const;
    void startFrom(double z);  // timing cleared, the car starting at z
    [[gnu::cold]] void sample(double z0, double z1, long index);  // a step that launches, crosses or stands still
    void updateNext();


    double startZ_ = 0.0, finishZ_ = 0.0, dt_ = 0.02;
    float z_ = 0.0f;         // where the last step left the car
    double next_ = 0.0;      // the next z that needs a look (-inf before the launch)
    float nextF_ = 0.0f;     // the same, rounded down to single precision
    long steps_ = 0;         // steps fed since reset
    long goStep_ = -1;       // steps fed before GO
    long launchStep_ = -1;   // index of the launch step
    std::array<double, kMarkCount> crossed_{};  // step clock (in steps) at each mark; < 0 not yet
    double trapStart_ = -1.0;                    // step clock at the start of the trap
    double eighthRate_ = 0.0;                    // units per step of the step reaching 1/8 mile
    std::array<RunShift, kMaxShifts> shifts_{};
    int shiftCount_ = 0;
};
