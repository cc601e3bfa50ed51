/*
 * Drives the engine until quit or the frame limit, timing each frame by wall clock or fixed step.
 */
#include "engine/core/frame_loop.h"

#include <chrono>

#include "engine/core/game_time.h"

namespace engine {

void runFrameLoop(Engine& engine, const FrameLoopOptions& options, FrameReport* report) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    engine.timeFrameWork(report != nullptr);
    while (!engine.platform().quitRequested()) {
        if (options.beforeFrame) options.beforeFrame();
        const auto now = Clock::now();
        const double dt = options.fixedStep ? Time::kFixedStep : std::chrono::duration<double>(now - last).count();
        // Reusing `now` keeps the time spent running and presenting this frame in the next dt.
        last = now;
        engine.runFrame(dt);
        engine.platform().present();
        if (report) report->presented(engine.world().activeSceneName(), engine.lastWorkCpuSeconds(), engine.renderer().stats());
        // Counts the engine's whole life: after 10 earlier frames, maxFrames 15 allows 5 more.
        if (options.maxFrames > 0 && engine.frames() >= options.maxFrames) break;
    }
}

}  // namespace engine
