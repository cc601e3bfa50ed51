// The race run again off screen: two cars without models, stepped in the order the race
// scene steps them, with the referee handing out the tape's events before their steps.
#include "race/rerace.h"

#include "car/whole_car.h"
#include "engine/core/game_time.h"
#include "race/race_referee.h"
#include "race/race_rules.h"

namespace {

using Side = RaceReferee::Side;

// The player's car as the race controller drives it in a replay.
class PlayerCar final : public RaceReferee::Listener {
public:
    PlayerCar(RaceReferee& ref, const ReplayCar& c) : ref_(ref) {
        car.buildWithoutModel(raceRules::carFromTape(c, raceRules::kPlayerLaneX));
        // The car has to be built first, as its position is where the slip starts measuring. The
        // same order holds on a restart.
        slip.reset(car.z(), raceRules::kFinishLineZ, engine::Time::fixedDeltaTime());
    }
    void onTapeEvent(ReplayEvent e) override {
        switch (e) {
            case ReplayEvent::Check:
                // playerEvent judges the start from the car and its slip; the referee is told only
                // when it reports a false start.
                if (raceRules::playerEvent(e, car, slip, raceRules::kFinishLineZ).falseStart) ref_.falseStart();
                return;
            case ReplayEvent::Go:
                raceRules::playerEvent(e, car, slip, raceRules::kFinishLineZ);
                ref_.go();
                return;
            case ReplayEvent::Restart:
                // Asked before ref_.restart(), so that the answer is about the start being undone.
                // The run goes on, and rerace refuses the tape after its loop.
                if (!ref_.falseStarted()) offRules = "a restart without a false start";
                ref_.restart();
                raceRules::playerEvent(e, car, slip, raceRules::kFinishLineZ);
                return;
            case ReplayEvent::FinishSeen:
                // A repeated FinishSeen makes no second claim.
                if (!finished) ref_.claim(Side::Player);
                finished = true;
                return;
            case ReplayEvent::Exit: exited = true; return;
            default: raceRules::playerEvent(e, car, slip, raceRules::kFinishLineZ); return;
        }
    }
    void step() {
        car.UpdateCarTransform();
        slip.advance(car.speedTransform);
        const double z1 = car.z();
        // speedTransform is the distance moved in this step, so z1 less it is where the step
        // began. With 0.8 moved and z1 0.3 past the line, the car went from 0.5 before it to 0.3
        // beyond, enough to place the crossing within the step. Ending exactly on the line does
        // not count.
        if (z1 > raceRules::kFinishLineZ) ref_.crossed(Side::Player, z1 - car.speedTransform, z1, raceRules::kFinishLineZ);
    }

    WholeCar car;
    TimeSlip slip;
    bool finished = false;
    bool exited = false;
    // Null while the rules are kept, otherwise a string literal, so nothing owns or frees it.
    const char* offRules = nullptr;

private:
    RaceReferee& ref_;
};

// The opponent as the race scene's Oponent drives it in a replay.
class OponentCar final : public RaceReferee::Listener {
public:
    OponentCar(RaceReferee& ref, const ReplayCar& c) : ref_(ref) {
        car.buildWithoutModel(raceRules::carFromTape(c, raceRules::kOponentLaneX));
        slip.reset(car.z(), raceRules::kFinishLineZ, engine::Time::fixedDeltaTime());
    }
    void onTapeEvent(ReplayEvent e) override {
        // `past` is set in step(), and events come before the step they are marked with, so the
        // earliest brake allowed is at the step after the crossing.
        if (e == ReplayEvent::OppBrake && !past) offRules = "the opponent brakes before its line";
        raceRules::oponentEvent(e, car, started);
    }
    void onGo() override { slip.go(); }
    void onFalseStart() override { car.brakeToStop(); }
    void onRestart() override {
        car.putBackOnLine();
        slip.reset(car.z(), raceRules::kFinishLineZ, engine::Time::fixedDeltaTime());
    }
    void step() {
        // The gear is chosen before the car moves, so an upshift already acts on this step.
        raceRules::oponentChangeUp(car, started, raceRules::kOponentShiftRpm);
        car.UpdateCarTransform();
        slip.advance(car.speedTransform);
        const double z1 = car.z();
        // Unlike the player's car, which reports on each step that ends beyond the line, this one
        // reports and claims once. It claims by itself, while the player's claim waits for
        // FinishSeen on the tape.
        if (z1 > raceRules::kFinishLineZ && !past) {
            past = true;
            ref_.crossed(Side::Oponent, z1 - car.speedTransform, z1, raceRules::kFinishLineZ);
            ref_.claim(Side::Oponent);
        }
    }

    WholeCar car;
    TimeSlip slip;
    bool started = false;
    bool past = false;
    const char* offRules = nullptr;

private:
    RaceReferee& ref_;
};

// An empty `why` takes the standard text for the refusal. The other fields keep their defaults, so
// a refused result has no winner and crossing steps of -1.
RaceResult refused(ReplayRefusal r, std::string why) {
    RaceResult out;
    out.refusal = r;
    out.why = why.empty() ? std::string(refusalText(r)) : std::move(why);
    return out;
}

}  // namespace

std::vector<RunShift> RaceResult::shifts() const {
    // Only the first shiftCount() entries are copied out.
    return {player.shifts().begin(), player.shifts().begin() + player.shiftCount()};
}

RaceResult rerace(const ReplayTape& tape, const ReraceRules& rules) {
    std::string why;
    if (const ReplayRefusal r = checkTape(tape, rules, &why); r != ReplayRefusal::None) return refused(r, why);

    // Declared before the cars, so it is destroyed after them; both hold a reference to it.
    RaceReferee ref;
    ref.play(&tape);
    PlayerCar player(ref, tape.player);
    OponentCar oponent(ref, tape.oponent);
    ref.join(Side::Player, &player);
    ref.join(Side::Oponent, &oponent);
    // Ends at Exit, when the tape runs out, or once the race step passes 30000, so a car that
    // never finishes cannot keep the loop running.
    for (long engineStep = 0; !player.exited && !ref.tapeRunOut() && ref.raceStep() <= ReplayTape::kMaxStep;
         ++engineStep) {
        ref.beginStep(engineStep);
        if (player.exited) break;  // the scene is left before this step's cars move
        player.step();
        oponent.step();
    }

    RaceResult out;
    // Tested before the finish, so a broken rule is the reason given even when the car also fails
    // to finish. The player's reason goes ahead of the opponent's.
    if (const char* off = player.offRules ? player.offRules : oponent.offRules) return refused(ReplayRefusal::OffRules, off);
    // Both are needed: the car must have crossed in this run, and the tape must hold the
    // FinishSeen that claims it.
    if (ref.crossStep(Side::Player) < 0 || !player.finished)
        return refused(ReplayRefusal::NeverFinishes, "the player's car never reaches the line");
    out.winner = ref.winner();
    // The slips are copied because the cars end with this call.
    out.player = player.slip;
    out.oponent = oponent.slip;
    out.playerCrossStep = ref.crossStep(Side::Player);
    out.oponentCrossStep = ref.crossStep(Side::Oponent);
    out.lineSeconds = ref.lineSeconds();
    out.steps = ref.raceStep();
    return out;
}

RaceResult rerace(std::span<const std::uint8_t> bytes, const ReraceRules& rules) {
    ReplayTape tape;
    // The empty reason makes refused() use refusalText. A tape that decodes still goes through
    // checkTape in the other overload.
    if (const ReplayRefusal r = decodeReplay(bytes, tape); r != ReplayRefusal::None) return refused(r, {});
    return rerace(tape, rules);
}
