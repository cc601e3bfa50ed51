#pragma once
// Boots the real engine headless for scene tests and benchmarks: the real assets, a
// temporary preference store, the recording audio back end, the null renderer and a fixed
// seed. Frames run with the fixed step as their duration unless told otherwise, so one frame
// is one fixed step.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/prefs/pref_store.h"

namespace engine::testing {

struct HarnessOptions {
    int width = 1280;
    int height = 720;
    std::uint64_t seed = 1;
    std::string language = "en";
    std::string storePath;  // empty: a fresh temporary store, deleted with the harness
    bool echoLog = false;
    // The audio back end; empty: the recording null one. Tests of the real mix pass
    // OpenAL's loopback device here.
    std::function<std::unique_ptr<AudioBackend>()> audio;
    // Draws the frames instead of the null renderer (a GL renderer needs a current context).
    std::function<std::unique_ptr<Renderer>()> renderer;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    Engine& engine() { return *engine_; }
    HeadlessPlatform& platform() { return *platform_; }
    World& world() { return engine_->world(); }
    const std::string& storePath() const { return storePath_; }

    // Loads a scene now and runs one frame so it has started. False if it did not load.
    bool loadScene(const std::string& name);
    void runFrames(int n, double frameSeconds = Time::kFixedStep);
    void runSeconds(double seconds, double frameSeconds = Time::kFixedStep);
    // Runs frames until `done` is true or `maxSeconds` of game time pass; true if it held.
    bool runUntil(const std::function<bool()>& done, double maxSeconds);
    bool runUntilScene(const std::string& name, double maxSeconds = 10.0);

    // --- GUI: controls of the latest repaint pass ---
    // First match, preferring one that shows over one scrolled wholly out of its scroll view.
    const std::vector<GuiRecord>& gui() const;
    const GuiRecord* findControl(std::string_view text, std::optional<GuiRecord::Kind> kind = {}) const;
    int countControls(std::string_view text) const;
    // Presses and releases at the centre of the control's visible part over two frames;
    // false if not drawn or not visible.
    bool press(std::string_view text);
    // Presses and releases at a point (GUI pixels, y down).
    void tap(Vec2 point);
    // Puts a finger down, moves it by `delta` pixels over `frames` frames, lifts it.
    void drag(Vec2 from, Vec2 delta, int frames);
    void pressBack();
    void pressKey(Key k);

    // --- records ---
    const std::vector<LogLine>& log() const { return Log::captured(); }
    int errorCount() const { return Log::count(LogLevel::Error); }
    const std::vector<AudioCall>& audio() const { return Audio::calls(); }
    PrefStore& store() { return *Prefs::store(); }

private:
    HarnessOptions options_;
    HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<Engine> engine_;
    std::string storePath_;
    std::string tempDir_;
};

}  // namespace engine::testing
