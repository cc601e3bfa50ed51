#pragma once
// What each event of a race does to the cars, written once for every place that drives a
// car: the race scene's controller and opponent, the ghost, the online rival and the race
// run again off screen. The screen, the store and the sounds are the callers'.
#include "car/whole_car.h"
#include "race/replay_tape.h"
#include "race/time_slip.h"

namespace raceRules {

// The computer driver changes up once the wheel-derived engine speed passes this.
constexpr float kOponentShiftRpm = 7900.0f;
// Both cars start in their lanes at z = 0; the line of every race track is at this z.
constexpr float kPlayerLaneX = 1.5f;
constexpr float kOponentLaneX = -1.5f;
constexpr float kFinishLineZ = 400.0f;

// The countdown's stages, each this many seconds after the one before (run by the race
// controller's timed sequence, checked on every tape).
constexpr ReplayEvent kCountdown[] = {ReplayEvent::Lights, ReplayEvent::Controls, ReplayEvent::Ready, ReplayEvent::Set,
                                      ReplayEvent::Check,  ReplayEvent::Go,       ReplayEvent::GoOff};
constexpr float kCountdownWait[] = {0.0f, 1.5f, 1.5f, 1.0f, 0.8f, 0.2f, 1.0f};
constexpr int kCountdownStages = 7;
// The longest of the player's and the opponent's random delays of the brakes after the line.
constexpr float kPlayerBrakeDelayMax = 0.2f;
constexpr float kOponentBrakeDelayMax = 0.5f;

// What one of the player's events (ShiftUp, ShiftDown, Lights, Ready, Check, Go, Restart,
// FinishBrake; any other is ignored) did to the player's car and slip.
struct PlayerEffect {
    int rating = 0;           // the upshift's rating (hud::ShiftRating), 0 for anything else
    bool falseStart = false;  // the check before GO found the car in gear: it is stopped
};
PlayerEffect playerEvent(ReplayEvent e, WholeCar& car, TimeSlip& slip, double finishZ);

// The computer driver's own events (OppRev, OppFirst, OppBrake); its first gear sets
// `started`, which makes the change-up rule live.
void oponentEvent(ReplayEvent e, WholeCar& car, bool& started);
// The computer driver before each of its car's steps.
inline void oponentChangeUp(WholeCar& car, bool started, float shiftAtRpm) {
    // RPMFast is from the previous step; in neutral it is 0, so no change before the start.
    if (started && car.RPMFast > shiftAtRpm) car.shiftUP();
}

// Which car an event of the tape belongs to.
inline bool isOponentEvent(ReplayEvent e) {
    return e == ReplayEvent::OppRev || e == ReplayEvent::OppFirst || e == ReplayEvent::OppBrake;
}

// The record of a car as a tape keeps it, built as it stands (power and looks included).
CarParameters carFromTape(const ReplayCar& c, float laneX);
ReplayCar tapeFromCar(const CarParameters& p);

}  // namespace raceRules
