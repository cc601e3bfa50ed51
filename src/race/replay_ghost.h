#pragma once
// The ghost of the best run: a see-through, mint-tinted copy of the player's car (a shell a
// little larger, so it shows around the car when level with it) that drives a kept
// race's own inputs in the player's lane. It is parked on the line until the race's GO,
// then runs the best run up to that run's GO in one go (unseen: the countdown, a false
// start and its restart, the launch revs) and from there steps with the race, one race
// step for one of its own. It lays no tyre marks, makes no sound and no smoke, claims
// nothing and is not seen by the other cars, so the race comes out as without it.
#include <cstdint>
#include <memory>

#include "car/whole_car.h"
#include "race/replay_tape.h"
#include "race/time_slip.h"

class ReplayGhost {
public:
    static constexpr float kAlpha = 0.35f;
    // A mint no paint of the catalogue has, drawn flat, on a shell this much larger.
    static inline const engine::Vec3 kTint{0.35f, 1.0f, 0.8f};
    static constexpr float kShell = 1.04f;

    // Builds the car of `best` at `lane` (x and y; the car stands at z = 0).
    ReplayGhost(ReplayTape best, float finishLineZ, engine::Vec3 lane);
    ~ReplayGhost();
    ReplayGhost(const ReplayGhost&) = delete;
    ReplayGhost& operator=(const ReplayGhost&) = delete;

    // The race's GO: the best run is brought to its own GO.
    void Go();
    // One race step after GO.
    void Step();
    bool started() const { return started_; }
    // Race steps after its GO at which the ghost was first past the line (-1 before), and
    // the seconds from GO to the line, interpolated within that step.
    long crossStepsAfterGo() const { return cross_; }
    double lineSeconds() const { return lineSeconds_; }
    WholeCar& car() { return *car_; }
    // The best run's own time slip, fed as the race controller feeds the player's.
    const TimeSlip& slip() const { return slip_; }

private:
    void applyDue();
    void stepCar();

    ReplayTape best_;
    std::unique_ptr<WholeCar> car_;
    TimeSlip slip_;
    float finishLineZ_;
    std::size_t next_ = 0;
    std::uint32_t step_ = 0;  // the best run's race steps run so far
    long go_ = -1;
    bool started_ = false;
    long cross_ = -1;
    double lineSeconds_ = -1.0;
};
