#pragma once
// Keeps the replay of the race being run: the header written when the race starts and one
// mark per event. The marks' room is taken once when the race starts, so noting an event
// never allocates; a race with more events than that (thousands of pauses), or longer than a tape may be, is
// not kept.
#include <cstdint>

#include "race/replay_tape.h"

class ReplayRecorder {
public:
    static constexpr std::size_t kMaxMarks = ReplayTape::kMaxMarks;

    void begin(ReplayTape header) {
        tape_ = std::move(header);
        tape_.marks.clear();
        tape_.marks.reserve(kMaxMarks);
        full_ = false;
    }
    void note(ReplayEvent e, std::uint32_t step) {
        if (tape_.marks.size() < kMaxMarks && step <= ReplayTape::kMaxStep) tape_.marks.push_back({step, e});
        else full_ = true;
    }
    ReplayTape& tape() { return tape_; }
    bool full() const { return full_; }

private:
    ReplayTape tape_;
    bool full_ = false;
};
