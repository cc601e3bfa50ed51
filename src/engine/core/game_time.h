#pragma once
// Game time, maintained by the frame loop. Game time only stops when the process does.
namespace engine {

class Time {
public:
    static constexpr float kFixedStep = 0.02f;   // seconds of game time per fixed step
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // a stall never spirals

    static float time();            // game seconds since the engine started
    static double timeExact();      // same, in double precision
    static float deltaTime();       // duration of the current frame (fixed step inside fixedUpdate)
    static float fixedDeltaTime();  // duration of a fixed step
    static long frameCount();
    static long fixedStepCount();

    // Frame loop only.
    static void advanceFrame(double dt);
    static void beginFixedStep();
    static void endFixedStep();
    static void reset();
};

}  // namespace engine
