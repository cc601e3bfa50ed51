#pragma once
// The computer-driven opponent, on the track object "SCRIPT". It builds its car from the
// line-up, revs in neutral 2 s after the scene starts, selects first gear on the start
// signal, changes up whenever the wheel-derived engine speed passes 7900 rpm, reports its
// arrival at the finish line to the race's referee and brakes a moment later. The referee
// gives it the start signal and stops, pauses and restarts it; it never meets the player's
// controller.
#include <memory>

#include "car/whole_car.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "race/race_referee.h"
#include "race/replay_tape.h"
#include "race/time_slip.h"

class Oponent : public engine::Script, private RaceReferee::Listener {
public:
    bool pause = false;           // per-step work skipped; set only by Pause()
    bool finished = false;        // finish reported
    Database bp;
    float finishLineZ = 400.0f;   // replaced from the object "finish" when the scene starts
    std::unique_ptr<WholeCar> car;
    bool startBool = false;       // start signal acted on: the change-up rule is live
    bool finishlineBool = false;  // crossed finishLineZ
    float shiftAtRPM = 2000.0f;   // 7900 from scene start
    TimeSlip slip;                // this car's time slip; the referee gives it GO
    CarParameters description;    // what the car was built from
    CarParameters lineUpCar;      // the line-up's opponent (a rival race drives another car)

    // Its stages, run by the timed sequences in a race and by the tape in a replay (where
    // the opponent runs no sequence of its own and meets the recorded line-up).
    void StageRev();           // throttle open in neutral
    void StageFirstGear();     // first gear after the start signal
    void StageFinishBrake();   // brakes after its finish

    // --- told by the referee ---
    void StartRace();          // green light
    void StopRace();           // the player started too early
    void Pause(bool on);
    void RestartRace();        // after a false start
    void resetSlip();          // a new run from where the car stands

    // --- engine ---
    void start() override;
    // The line-up's car as start() will place it, read ahead into the race scene's preview
    // (ScriptRegistry's preload); none when a tape will give the car.
    static void preload(engine::World& preview);
    void fixedUpdate() override;
    void onDisable() override;

private:
    RaceReferee* referee();  // the race's, once this car has joined it (null without one)
    void onTapeEvent(ReplayEvent e) override;
    void onGo() override;
    void onFalseStart() override { StopRace(); }
    void onRestart() override { RestartRace(); }
    void onPause(bool on) override { Pause(on); }
    void finishLine();
    RaceReferee* joined_ = nullptr;
    void driveByRival();
    const ReplayTape* rival_ = nullptr;  // RivalSession's tape in a rival race
    std::size_t rivalNext_ = 0;
    long rivalGo_ = -1, goStep_ = -1;  // the rival's last GO, this race's GO
    engine::Sequence StartReving();
    engine::Sequence StartRaceDelay();
    engine::Sequence StartBrakingAtFinishDelay();
};
