#pragma once
// Real tapes for the service's tests: the recorded races driven live in the headless game,
// each kept with the slip the race showed (to the millisecond, as the slip prints it).
#include <cstdint>
#include <string>
#include <vector>

#include "race/replay_tape.h"

namespace servertest {

struct LiveRun {
    std::string name;  // the recorded race's file
    ReplayTape tape;
    std::vector<std::uint8_t> bytes;  // as SAVE writes the file
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
};

// clean_win, loss and false_start_restart, recorded once per process.
const std::vector<LiveRun>& liveRuns();
// Another tape of the same race that times the same: the scene left `k` steps later after
// the finish. For tests that need many distinct runs (a tape is taken only once).
std::vector<std::uint8_t> laterExit(ReplayTape tape, int k);

}  // namespace servertest
