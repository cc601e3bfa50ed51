#pragma once
// The race driven as the scene tests drive it, shared by the race, rerace, replay and
// frame-cost benchmarks: first gear on GO, then a change up at 7800 rpm once the last change
// has settled.
#include "engine/testing/harness.h"

class MyPlayer;

namespace bench {

// Whether the driver presses shift-up before frame `frame` of the race; a press is noted in
// `lastShift` (start it well below 0).
bool wantsShiftUp(const MyPlayer* p, long frame, long& lastShift);

struct Drive {
    bool press = true;      // false: frames only, as when a replay plays the race
    long maxFrames = 4000;  // stops here at the latest (80 s of game time)
};

// Runs frames of the loaded race scene until the race asks for its next scene (or the
// frames run out); returns the frames run.
long driveRace(engine::testing::Harness& h, const Drive& drive = {});

}  // namespace bench
