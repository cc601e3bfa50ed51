#include "race/oponent.h"

#include <limits>

#include "engine/core/game_time.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "race/my_player.h"
#include "race/oponents.h"
#include "race/race_rules.h"
#include "race/replay_session.h"
#include "race/rival_session.h"

void Oponent::start() {
    shiftAtRPM = 7900.0f;
    // The race controller reads the same object and reports it when it is missing; without
    // a line nobody can finish and the race runs until the player quits.
    if (engine::GameObject* finish = engine::findObject("finish"))
        finishLineZ = finish->transform().position().z;
    else
        finishLineZ = std::numeric_limits<float>::infinity();

    // The line-up's opponent is what a live race records, a rival race too.
    if (!ReplaySession::playing()) {
        Oponents lineUp;
        lineUpCar = lineUp.GetOponent();
    }
    rival_ = ReplaySession::playing() ? nullptr : RivalSession::tape();
    rivalNext_ = 0;
    rivalGo_ = rival_ ? rival_->lastGo() : -1;
    if (const ReplayTape* tape = ReplaySession::playing() ? ReplaySession::playing() : rival_) {
        // A replay's opponent as recorded, or the rival's own car.
        const ReplayCar& c = rival_ ? tape->player : tape->oponent;
        description = CarParameters{};
        description.oponent = true;
        description.carID = c.carID;
        description.carColor = c.color;
        description.active = description.sound = description.lights = true;
        description.fixLeftRight = description.coliders = true;
        description.decal = c.decal;
        description.spoiler = c.spoiler;
        description.blower = c.blower;
        description.power = c.power;
    } else {
        description = lineUpCar;
    }
    description.position = {-1.5f, 0.0f, 0.0f};  // the player's lane is x = +1.5
    car = std::make_unique<WholeCar>();
    car->LoadCar(description);
    resetSlip();
    if (!ReplaySession::playing()) startSequence("StartReving", StartReving());
}

engine::Sequence Oponent::StartReving() {
    co_await engine::wait(2.0f);
    StageRev();
}

void Oponent::StageRev() {
    if (race) race->note(ReplayEvent::OppRev);
    car->gasON = true;  // in neutral: the engine revs, the car stays put (a rival's too)
}

void Oponent::StartRace() {
    // The rival's presses count from this race step, the GO's.
    goStep_ = race ? static_cast<long>(race->raceStep()) : 0;
    rivalNext_ = 0;
    if (!ReplaySession::playing()) startSequence("StartRaceDelay", StartRaceDelay());
}

engine::Sequence Oponent::StartRaceDelay() {
    co_await engine::wait(0.0f);  // act on a later frame, not inside StartRace()
    StageFirstGear();
}

void Oponent::StageFirstGear() {
    if (race) race->note(ReplayEvent::OppFirst);
    startBool = true;
    if (rival_) return;  // the rival takes first gear with its own press
    car->shiftUP();  // neutral -> first; the car's shift delay holds the throttle briefly
}

void Oponent::driveByRival() {
    // The rival's presses after its last GO, as many steps after this race's GO.
    if (goStep_ < 0 || rivalGo_ < 0 || !race) return;
    // The race step has already counted this step (beforeStep), the tape's marks count the
    // steps run before their event.
    const long since = static_cast<long>(race->raceStep()) - 1 - goStep_;
    while (rivalNext_ < rival_->marks.size()) {
        const ReplayMark& m = rival_->marks[rivalNext_];
        if (static_cast<long>(m.step) <= rivalGo_) {
            ++rivalNext_;
            continue;
        }
        if (static_cast<long>(m.step) - rivalGo_ > since) break;
        ++rivalNext_;
        if (m.event == ReplayEvent::ShiftUp || m.event == ReplayEvent::ShiftDown || m.event == ReplayEvent::FinishBrake)
            raceRules::playerEvent(m.event, *car, slip, finishLineZ);
    }
}

void Oponent::StopRace() {
    goStep_ = -1;
    if (!car) return;
    car->gasON = false;
    car->breaksON = true;
}

void Oponent::Pause(bool on) {
    pause = on;
    if (car) car->PauseGame(on);
}

void Oponent::RestartRace() {
    if (!car) return;
    car->gasON = false;
    car->breaksON = false;
    car->setGear(0);
    if (car->Car) {
        engine::Transform& t = car->Car->transform();
        const engine::Vec3 p = t.position();
        t.setPosition({p.x, p.y, 0.0f});
    }
    resetSlip();
    if (!ReplaySession::playing()) startSequence("StartReving", StartReving());
}

void Oponent::fixedUpdate() {
    if (race) race->beforeStep();  // the tape's events come before either car's step
    if (pause || !car) return;
    // RPMFast is from the previous step; in neutral it is 0, so no change before the start.
    if (rival_) driveByRival();
    else if (startBool && car->RPMFast > shiftAtRPM) car->shiftUP();
    car->UpdateCarTransform();
    if (car->Car) slip.advance(car->speedTransform);  // the car moved by just that
    if (car->Car && car->Car->transform().position().z > finishLineZ && !finishlineBool) {
        finishlineBool = true;
        finishLine();
    }
}

void Oponent::finishLine() {
    if (race) race->oponentCrossed();
    if (finished) return;
    // Claims the race only if nobody has.
    if (race) race->claimFinish(false);
    else bp.OponentGotToFinish();
    finished = true;
    if (!ReplaySession::playing()) startSequence("StartBrakingAtFinishDelay", StartBrakingAtFinishDelay());
}

engine::Sequence Oponent::StartBrakingAtFinishDelay() {
    co_await engine::wait(engine::Random::range(0.0f, 0.5f));
    StageFinishBrake();
}

void Oponent::StageFinishBrake() {
    if (race) race->note(ReplayEvent::OppBrake);
    car->gasON = false;
    car->breaksON = true;
}

void Oponent::resetSlip() {
    slip.reset(car && car->Car ? car->Car->transform().position().z : 0.0, finishLineZ, engine::Time::fixedDeltaTime());
}

void Oponent::onDisable() {
    if (car) car->releaseFMOD();
}
