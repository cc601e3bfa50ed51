#pragma once
// A race against another player's recorded run (RIVALS): the rival's tape, kept from the
// moment the player picks it until the result screen has shown the race. While it is set,
// the opponent's car is the rival's car driven by the rival's own presses, aligned on GO
// (no computer driver), and the result counts no win and gives no prize. The race is
// recorded and sent like any other, with the line-up's opponent on its tape, since the
// service races every tape against the rules' opponent.
#include <optional>
#include <string>

#include "race/replay_tape.h"

class RivalSession {
public:
    // The next race is against `tape` (its player's car and presses), run by `name`.
    static void set(ReplayTape tape, std::string name);
    static void clear();
    static const ReplayTape* tape();  // null when the race is not a rival race
    static const std::string& name();
};
