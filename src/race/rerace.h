#pragma once
// A race run again from its tape in one call: no scene, window, store or asset is touched;
// the two cars are the car model's arithmetic alone, stepped with the same referee and the
// same rules as the race scene (race/race_referee.h, race/race_rules.h), so the result is
// the time slip the game showed, bit for bit. The game's own replay runs every tape through
// this call before it plays it and refuses what it refuses.
//
//   ReplayTape tape;                                 // decoded, perhaps changed by the caller
//   const RaceResult r = rerace(tape);               // or rerace(bytes) from the stored form
//   if (!r.ok()) log(r.why);                         // refused: r.refusal and one line
//   else show(r.player.figures(), r.winner, r.shifts());
//
// Threads: a call touches no global state that changes (no engine Random or CosmeticRandom
// draw, no log line, no audio, no store, no scene), only its own locals and constant tables;
// any number of calls may run at once on as many threads. The car model's fingerprint is
// worked out once, on the first call (a thread-safe static).
//
// Cost: the car model's arithmetic for both cars, one step per race step (about 1000 to 1500
// steps for a race): bench/rerace.cpp measures re-races per second on one core.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "progress/run_record.h"
#include "race/replay_tape.h"
#include "race/time_slip.h"

// What to check besides what every tape must be. The game's replay uses the defaults.
struct ReraceRules {
    // Two of the player's presses (shift up or down) closer together than this many race
    // steps are refused (0: any). A person's thumb needs a few steps; the online service
    // asks for 3.
    std::uint32_t minPressGap = 0;
    // The payload's powers checked against the catalogue and the line-up (on by default;
    // off only for tapes made by hand in tests of the car model).
    bool checkPowers = true;
};

struct RaceResult {
    ReplayRefusal refusal = ReplayRefusal::None;
    std::string why;                 // the refusal in one English line ("" when none)

    std::string winner = "NOONE";    // "PLAYER", "OPONENT" or "NOONE", as the store's record
    TimeSlip player, oponent;        // both cars' slips as they stood when the race ended
    long playerCrossStep = -1;       // race step after which each car was first past the line
    long oponentCrossStep = -1;
    double lineSeconds = -1.0;       // the player's GO to line, interpolated (the ghost's figure)
    std::uint32_t steps = 0;         // race steps run

    bool ok() const { return refusal == ReplayRefusal::None; }
    // The player's reaction, ET and trap speed (NaN where not reached)...
    CarFigures playerFigures() const { return player.figures(); }
    CarFigures oponentFigures() const { return oponent.figures(); }
    // ...and the upshifts, in order.
    std::vector<RunShift> shifts() const;
};

// Runs `tape` again; a tape that could not have come from a race of this game is refused
// before a step is run.
RaceResult rerace(const ReplayTape& tape, const ReraceRules& rules = {});
// The same from the stored form (a file or a table's blob): refused as decodeReplay refuses.
RaceResult rerace(std::span<const std::uint8_t> bytes, const ReraceRules& rules = {});

// Only the checks, without the race: None when the tape is one this game can have made.
ReplayRefusal checkTape(const ReplayTape& tape, const ReraceRules& rules, std::string* why = nullptr);
