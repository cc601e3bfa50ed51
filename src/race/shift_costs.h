#pragma once
// What each of the player's shifts cost a finished race: the same run raced again from its
// tape (race/rerace.h) with that one press moved and everything else at its step. An upshift
// goes to the step where the engine is nearest the middle of the perfect band (8000 rpm)
// between the presses before and after it; the launch (N to 1) to the GO itself, the best
// reaction a car can have. The cost is the run's time less the moved run's: ET for an
// upshift, R/T + ET for the launch (positive: the press lost that much). Pure: any thread.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "progress/run_record.h"

#include "race/replay_tape.h"

struct ShiftCost {
    double seconds = NAN;      // NaN: no such press could be moved (or the run was refused)
    std::uint32_t movedTo = 0; // the race step the press was moved to
};

// One per upshift of the run's slip, the launch first; empty when the tape has presses the
// rule cannot pair with the slip's upshifts (a shift down, a press in 7th).
std::vector<ShiftCost> shiftCosts(const ReplayTape& tape);
// `tape` with its `index`-th upshift press after the last false-start check moved to `step` (kept in step
// order), everything from the player's finish on (seen past the line, the brakes, the exit)
// later by a margin so a slower variant still reaches the line.
ReplayTape withShiftMoved(const ReplayTape& tape, int index, std::uint32_t step);
// The seconds of shiftCosts(tape) when `tape` races to `run` as stored (the player's R/T, ET
// and gears of each upshift), else nothing: another race's tape never gives a run its costs.
std::optional<std::vector<double>> shiftCostsOf(const RunRecord& run, const ReplayTape& tape);
