#pragma once
// bench_frame_cost --scene-changes: the game's own scene changes timed present to present,
// as a player makes them with the mouse: RACE in the showroom, the race driven to its result,
// then the result screen's next race, `rounds` times. With `pictures` (a folder) each loading
// frame and the first frame of each new scene are written there as shown.
#include <string>

namespace engine {
class Engine;
class SdlPlatform;
class Gles3Renderer;
}  // namespace engine
class DetailControl;

int sceneChangeRun(engine::Engine& game, engine::SdlPlatform& platform, engine::Gles3Renderer& renderer,
                   DetailControl& control, int rounds, const std::string& detail, const std::string& pictures);
