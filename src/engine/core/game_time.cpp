/*
 * Keeps the game clock in file-wide variables that the frame loop advances and scripts read.
 */
#include "engine/core/game_time.h"

namespace engine {

namespace {
// Summed in double so that small frame times are not lost in a long run; time() narrows only the
// value it returns.
double gTime = 0.0;
float gDelta = 0.0f;
float gFrameDelta = 0.0f;
long gFrames = 0;
long gFixedSteps = 0;
bool gInFixed = false;
}  // namespace

float Time::time() { return static_cast<float>(gTime); }
double Time::timeExact() { return gTime; }
float Time::deltaTime() { return gInFixed ? kFixedStep : gDelta; }
float Time::fixedDeltaTime() { return kFixedStep; }
long Time::frameCount() { return gFrames; }
long Time::fixedStepCount() { return gFixedSteps; }

void Time::advanceFrame(double dt) {
    gDelta = static_cast<float>(dt);
    gFrameDelta = gDelta;
    gTime += dt;
    ++gFrames;
}
void Time::beginFixedStep() { gInFixed = true; }
// Steps are counted when they end, so code inside the first step still reads a count of 0.
void Time::endFixedStep() {
    gInFixed = false;
    ++gFixedSteps;
}
void Time::reset() {
    gTime = 0.0;
    gDelta = gFrameDelta = 0.0f;
    gFrames = gFixedSteps = 0;
    gInFixed = false;
}

}  // namespace engine
