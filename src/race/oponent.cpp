#include "race/oponent.h"

#include <limits>

#include "engine/core/game_time.h"
#include "engine/core/random.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "race/oponents.h"
#include "race/race_rules.h"
#include "race/replay_session.h"
#include "race/rival_session.h"

RaceReferee* Oponent::referee() {
    // The race controller starts first and makes its referee the active one; an opponent
    // that starts before it joins on its first step.
    if (!joined_ && RaceReferee::active()) {
        joined_ = RaceReferee::active();
        joined_->join(RaceReferee::Side::Oponent, this, car.get(), &slip);
        // The tape keeps the line-up's opponent, also in a rival race.
        joined_->recordOponent(ReplaySession::playing() ? description : lineUpCar);
    }
    return joined_;
}

void Oponent::preload(engine::World& preview) {
    if (ReplaySession::playing() || RivalSession::tape()) return;
    const CarParameters p = Oponents{}.foreseen();
    if (auto model = engine::Resources::load<engine::Model>(Database{}.autoModelFileName(p.carID)))
        preview.instantiate(*model, engine::Vec3(raceRules::kOponentLaneX, 0.0f, 0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Oponent::start() {
    shiftAtRPM = raceRules::kOponentShiftRpm;
    // A missing line is the race controller's to report; without one nobody finishes.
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
        description = raceRules::carFromTape(rival_ ? tape->player : tape->oponent, raceRules::kOponentLaneX);
    } else {
        description = lineUpCar;
    }
    description.position = {raceRules::kOponentLaneX, 0.0f, 0.0f};  // the player's lane is x = +1.5
    car = std::make_unique<WholeCar>();
    car->LoadCar(description);
    resetSlip();
    referee();
    if (!ReplaySession::playing()) startSequence("StartReving", StartReving());
}

engine::Sequence Oponent::StartReving() {
    co_await engine::wait(2.0f);
    StageRev();
}

void Oponent::onTapeEvent(ReplayEvent e) {
    switch (e) {
        case ReplayEvent::OppRev: StageRev(); break;
        case ReplayEvent::OppFirst: StageFirstGear(); break;
        case ReplayEvent::OppBrake: StageFinishBrake(); break;
        default: break;  // the player's
    }
}

void Oponent::onGo() {
    slip.go();
    StartRace();
}

void Oponent::StageRev() {
    if (RaceReferee* r = referee()) r->note(ReplayEvent::OppRev);
    raceRules::oponentEvent(ReplayEvent::OppRev, *car, startBool);  // a rival's revs too
}

void Oponent::StartRace() {
    // The rival's presses count from this race step, the GO's.
    goStep_ = referee() ? static_cast<long>(referee()->raceStep()) : 0;
    rivalNext_ = 0;
    if (!ReplaySession::playing()) startSequence("StartRaceDelay", StartRaceDelay());
}

engine::Sequence Oponent::StartRaceDelay() {
    co_await engine::wait(0.0f);  // act on a later frame, not inside StartRace()
    StageFirstGear();
}

void Oponent::StageFirstGear() {
    if (RaceReferee* r = referee()) r->note(ReplayEvent::OppFirst);
    if (rival_) {
        startBool = true;
        return;  // the rival takes first gear with its own press
    }
    raceRules::oponentEvent(ReplayEvent::OppFirst, *car, startBool);
}

void Oponent::driveByRival() {
    // The rival's presses after its last GO, as many steps after this race's GO.
    RaceReferee* race = referee();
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
    if (car) car->brakeToStop();
}

void Oponent::Pause(bool on) {
    pause = on;
    if (car) car->PauseGame(on);
}

void Oponent::RestartRace() {
    if (!car) return;
    car->putBackOnLine();
    resetSlip();
    if (!ReplaySession::playing()) startSequence("StartReving", StartReving());
}

void Oponent::fixedUpdate() {
    RaceReferee* r = referee();
    if (r) r->beginStep(engine::Time::fixedStepCount());  // the tape's events come before either car's step
    if (pause || !car) return;
    if (rival_) driveByRival();
    else raceRules::oponentChangeUp(*car, startBool, shiftAtRPM);
    car->UpdateCarTransform();
    if (!car->Car) return;
    slip.advance(car->speedTransform);  // the car moved by just that
    const double z1 = car->Car->transform().position().z;
    if (z1 > finishLineZ && !finishlineBool) {
        finishlineBool = true;
        if (r) r->crossed(RaceReferee::Side::Oponent, z1 - car->speedTransform, z1, finishLineZ);
        finishLine();
    }
}

void Oponent::finishLine() {
    if (finished) return;
    if (RaceReferee* r = referee()) r->claim(RaceReferee::Side::Oponent);
    else bp.OponentGotToFinish();
    finished = true;
    if (!ReplaySession::playing()) startSequence("StartBrakingAtFinishDelay", StartBrakingAtFinishDelay());
}

engine::Sequence Oponent::StartBrakingAtFinishDelay() {
    co_await engine::wait(engine::Random::range(0.0f, 0.5f));
    StageFinishBrake();
}

void Oponent::StageFinishBrake() {
    if (RaceReferee* r = referee()) r->note(ReplayEvent::OppBrake);
    raceRules::oponentEvent(ReplayEvent::OppBrake, *car, startBool);
}

void Oponent::resetSlip() {
    slip.reset(car && car->Car ? car->Car->transform().position().z : 0.0, finishLineZ, engine::Time::fixedDeltaTime());
}

void Oponent::onDisable() {
    if (car) car->releaseFMOD();
    if (joined_ && RaceReferee::active() == joined_) joined_->join(RaceReferee::Side::Oponent, nullptr);
    joined_ = nullptr;
}
