#pragma once
// The engine: owns the platform, the renderer, the world and the frame loop.
//
// One frame: poll input -> fixed steps (0.02 s of game time each, frame time clamped to
// 1/3 s) -> update -> timed sequences resumed -> particles -> finished scene loads swapped
// in -> GUI passes (one per pointer event, then the repaint pass) -> render -> the audio
// listener moved to the main camera -> audio update -> present.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/gui/gui.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace engine {

struct EngineConfig {
    std::string storePath;     // preference store file
    std::string bankPath;      // audio bank; empty: the default in the assets
    std::string firstScene;    // loaded at start
    std::uint64_t seed = 0;    // 0: seeded from the clock
};

class Engine {
public:
    Engine(std::unique_ptr<Platform> platform, std::unique_ptr<Renderer> renderer,
           std::unique_ptr<AudioBackend> audio, const EngineConfig& config);
    ~Engine();

    // Runs one frame that lasted `realSeconds` (clamped).
    void runFrame(double realSeconds);
    // Hook run after each frame (screenshots, e2e probes).
    std::function<void(Engine&)> afterFrame;

    Platform& platform() { return *platform_; }
    Renderer& renderer() { return *renderer_; }
    World& world() { return *world_; }
    long frames() const { return frames_; }
    // CPU time of the last frame's own work: all of runFrame but the renderer and afterFrame;
    // 0 unless timed. Off by default: each reading of the thread's clock is a system call.
    double lastWorkCpuSeconds() const { return workCpu_; }
    void timeFrameWork(bool on) { timeWork_ = on; }
    double fixedAccumulator() const { return accumulator_; }

    static Engine* current();

    // Keys that went down since the previous fixed step: latched at each poll, cleared after
    // each fixed step, so a press in a frame without a fixed step waits for the next one.
    bool keyDownSinceFixedStep(Key k) const;
    bool inFixedStep() const { return inFixedStep_; }

private:
    void runGuiPasses();
    void followMainCamera();
    // Lets the renderer make an asynchronous load ready while the old scene is still shown.
    void prepareIncomingScene();
    // A load asked for between frames is made ready at once, so its first frame pays for none
    // of it (the first scene, a tool's or a benchmark's load).
    void prepareLoadNow();

    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<World> world_;
    std::vector<GuiEvent> events_;
    double accumulator_ = 0.0;
    long frames_ = 0;
    KeyMask fixedKeys_ = 0;
    KeyMask frameKeys_ = 0;
    double workCpu_ = 0.0;
    bool timeWork_ = false;
    int framesSinceFlush_ = 0;
    bool inFixedStep_ = false;
    bool inFrame_ = false;
    // Where the listener was last put; it is told only when the main camera moves.
    bool listenerPlaced_ = false;
    Vec3 listenerPosition_{0.0f};
    Quat listenerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
