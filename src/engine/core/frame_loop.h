#pragma once
// The game's frame loop: run a frame, present it, note its figures.
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/frame_report.h"

namespace engine {

struct FrameLoopOptions {
    long maxFrames = 0;      // stop after this many frames of the engine; 0: until quit
    bool fixedStep = false;  // each frame one fixed step long (headless) instead of wall time
    std::function<void()> beforeFrame;
};

// Runs frames until the platform asks to quit or maxFrames is reached. `report` may be null.
void runFrameLoop(Engine& engine, const FrameLoopOptions& options, FrameReport* report);

}  // namespace engine
