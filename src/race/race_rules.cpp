#include "race/race_rules.h"

#include "engine/core/game_time.h"
#include "race/hud_layout.h"

namespace raceRules {

PlayerEffect playerEvent(ReplayEvent e, WholeCar& car, TimeSlip& slip, double finishZ) {
    PlayerEffect out;
    switch (e) {
        case ReplayEvent::ShiftUp: {
            // Rated from the engine speed at the press, even in 7th where the car ignores it.
            const float rpm = car.RPM;
            const int from = car.getGear();
            car.shiftUP();
            out.rating = hud::shiftRating(rpm);
            if (car.getGear() != from) slip.upshift(from, car.getGear(), rpm, out.rating);
            break;
        }
        case ReplayEvent::ShiftDown: car.shiftDOWN(); break;
        case ReplayEvent::Lights: car.breaksON = true; break;
        case ReplayEvent::Ready:
            car.gasON = true;  // revs in neutral against the limiter
            car.breaksON = false;
            break;
        case ReplayEvent::Check:
            // Only the gear held now counts: a change in the last 0.2 s before GO is allowed.
            if (car.getGear() > 0) {
                car.brakeToStop();
                out.falseStart = true;
            }
            break;
        case ReplayEvent::Go: slip.go(); break;
        case ReplayEvent::Restart:
            car.putBackOnLine();
            slip.reset(car.z(), finishZ, engine::Time::fixedDeltaTime());
            break;
        case ReplayEvent::FinishBrake: car.brakeToStop(); break;
        default: break;  // the screen's, the opponent's and the exit
    }
    return out;
}

void oponentEvent(ReplayEvent e, WholeCar& car, bool& started) {
    switch (e) {
        case ReplayEvent::OppRev: car.gasON = true; break;  // in neutral: the engine revs, the car stays put
        case ReplayEvent::OppFirst:
            started = true;
            car.shiftUP();  // neutral -> first; the car's shift delay holds the throttle briefly
            break;
        case ReplayEvent::OppBrake: car.brakeToStop(); break;
        default: break;
    }
}

CarParameters carFromTape(const ReplayCar& c, float laneX) {
    CarParameters p;
    p.oponent = true;  // the record is used as it stands
    p.carID = c.carID;
    p.carColor = c.color;
    p.decal = c.decal;
    p.spoiler = c.spoiler;
    p.blower = c.blower;
    p.power = c.power;
    p.active = p.sound = p.lights = true;
    p.fixLeftRight = p.coliders = true;
    p.position = {laneX, 0.0f, 0.0f};
    return p;
}

ReplayCar tapeFromCar(const CarParameters& p) { return {p.carID, p.carColor, p.decal, p.spoiler, p.blower, p.power}; }

}  // namespace raceRules
