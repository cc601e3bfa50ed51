#pragma once
// What each shift of a stored run cost, the same figures wherever the run is shown (the
// result screen, RECORDS, the result after a replay): kept in memory for this run of the
// game, else read from the store (progress/shift_cost_store.h), else raced again from the
// run's tape on a thread of its own (race/shift_costs.h) and stored once they are in. The
// tape is the race just run or a kept replay, taken only when it races to the run as
// stored. Frame thread only; a call never waits for the thread.
//
//   if (auto costs = shiftCostsKept::forRun(run)) slip.setCosts(*costs);   // once a frame
#include <optional>
#include <vector>

#include "progress/run_record.h"

namespace shiftCostsKept {

// The costs of `run` (one per upshift, the launch first; NaN where none; empty when the run
// has none), or nothing yet: the first call starts the work, a later one gives the figures.
// Nothing for good when no tape of the run is at hand.
std::optional<std::vector<double>> forRun(const RunRecord& run);

// false: figures only from memory or the store, never raced (the result screen's frames are
// measured with and without that work: bench/result_frames.cpp).
void setRacing(bool on);

// Waits for work under way and forgets what is kept in memory (tests: a fresh start).
void reset();

}  // namespace shiftCostsKept
