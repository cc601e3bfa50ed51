#pragma once
// Recorded races: a seed, the player's progress and a list of timed inputs, and what the
// race gave. A replay runs the real race scene headless and feeds the inputs through the
// same paths a player uses (keys for the gears, the pause and resume buttons, the restart
// button), each taking effect in the frame at its game time.
//
// File format, one item per line ('#' starts a comment):
//   scene CITY | seed 11 | car 0 | races_won 0
//   input 5.00 up|down|pause|resume|restart|quit|no   (quit: the back key; no: the quit dialog's NO)
//   expect winner PLAYER|OPONENT|NOONE
//   expect player_finish 12.34      (seconds from scene start, or "none")
//   expect oponent_finish 13.10
//   expect ratings perfect good bad ...   (one word per upshift, or "none")
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace racetest {

enum class InputKind { ShiftUp, ShiftDown, Pause, Resume, Restart, Quit, No };

struct ReplayInput {
    double time = 0.0;
    InputKind kind = InputKind::ShiftUp;
};

struct ReplayOutcome {
    std::string winner = "NOONE";
    std::optional<long> playerFinishStep;   // fixed step (0.02 s) of the crossing
    std::optional<long> oponentFinishStep;
    std::vector<int> ratings;               // 1 bad, 2 good, 3 perfect, per upshift
    bool reachedResultScreen = false;
    int errorLines = 0;
    bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
    std::string scene = "CITY";
    unsigned long long seed = 1;
    int car = 0;
    int racesWon = 0;
    std::vector<ReplayInput> inputs;
    std::optional<ReplayOutcome> expected;  // absent when the file has no expect lines
};

// Parses a replay; on a malformed line returns nothing and sets `error`.
std::optional<Replay> parseReplay(const std::string& text, std::string& error);
std::optional<Replay> loadReplay(const std::string& path, std::string& error);
class Race;
// Runs the race to the result screen (at most 60 s of game time); `afterFrame`, when given,
// sees the race after every frame while the race scene is up, and once more at the end
// (with no race scene when the result screen came).
ReplayOutcome runReplay(const Replay& replay, const std::function<void(Race&)>& afterFrame = {});
// The outcome as expect lines, for a failure message or for recording a new file.
std::string describe(const ReplayOutcome& outcome);
// gtest prints an outcome as its expect lines.
inline void PrintTo(const ReplayOutcome& o, std::ostream* os) { *os << "\n" << describe(o); }
// The replay's input lines followed by the outcome's expect lines.
std::string writeReplay(const Replay& replay, const ReplayOutcome& outcome, const std::string& header);

}  // namespace racetest
