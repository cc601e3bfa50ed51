#pragma once
// The desktop (and Android) platform on SDL2: a resizable window with a GL ES 3.0 context,
// mouse and touch input, the back key (Escape, Android back), F11 fullscreen, frame pacing
// to the target rate (vsync at the platform default), the system language from SDL's
// preferred locales and the per-user data folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/sdl/sdl_pads.h"

struct SDL_Window;

namespace engine {

struct SdlOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Drag Race";
    std::string language;     // overrides the system language when not empty
    std::string dataFolder;   // overrides the per-user data folder when not empty
    bool pacing = true;       // false: frames as fast as they come (benchmarks)
    int multisamples = 0;     // samples per pixel for smooth edges; 0: none (a refused count falls back to none)
};

class SdlPlatform : public Platform {
public:
    // Opens the window; nullptr with `error` set when there is no display or no GL ES 3.0.
    static std::unique_ptr<SdlPlatform> create(const SdlOptions& options, std::string& error);
    ~SdlPlatform() override;

    void pollEvents(std::vector<GuiEvent>& events) override;
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    const std::vector<Touch>& touches() const override { return touches_; }
    bool keyWentDown(Key k) const override;
    bool quitRequested() const override { return quit_; }
    void setTargetFrameRate(int fps) override;
    int targetFrameRate() const override { return targetFps_; }
    std::string systemLanguage() const override { return language_; }
    std::string userDataFolder() const override { return dataFolder_; }
    void openLeaderboard() override;
    void setTitle(const std::string& title) override;
    bool canQuit() const override;
    void rumble(float strength, int milliseconds) override { pads_.rumble(strength, milliseconds); }
    int padCount() const override { return pads_.count(); }
    Vec2 wheel() const override { return wheel_; }
    float pixelsPerMillimetre() const override { return pixelsPerMm_; }

    // Shows the frame and waits out the rest of the frame time.
    void present() override;
    void toggleFullscreen();
    // True once after the GL context was lost (the renderer must make its objects again).
    bool takeContextLoss();
    void requestQuit() override { quit_ = true; }
    int leaderboardOpened() const { return leaderboardOpened_; }
    SDL_Window* window() const { return window_; }

    // Per-user data folder under `home`-based rules: SDL's pref path when HOME (or
    // XDG_DATA_HOME) exists, else a private folder in the temporary directory.
    static std::string chooseDataFolder();
    // Language code ("hr", "en") of the first preferred locale, "" when none.
    static std::string preferredLanguage();

private:
    SdlPlatform() = default;
    void updateSize();
    void applySwapInterval();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before fullscreen
    std::string title_;
    std::string language_, dataFolder_;
    bool pacing_ = true;
    int targetFps_ = -1;
    bool quit_ = false;
    bool contextLost_ = false;
    int leaderboardOpened_ = 0;
    std::vector<Key> keys_;
    Vec2 wheel_{0.0f};  // this poll's wheel and two-finger scroll, notches
    SdlPads pads_;
    float pixelsPerMm_ = 160.0f / 25.4f;
    std::vector<Touch> touches_;
    // Mouse as finger 0.
    bool mouseDown_ = false, mousePressed_ = false, mouseReleased_ = false, releasePending_ = false;
    Vec2 mousePos_{0.0f}, mouseLast_{0.0f};  // GUI pixels, y down
    // Real fingers by SDL id.
    struct Finger {
        int id;
        Vec2 pos, last;  // GUI pixels
        bool began, ended;
    };
    std::map<std::int64_t, Finger> fingers_;
    int nextFingerId_ = 1;
    std::uint64_t frameStart_ = 0;
    void (*flush_)() = nullptr;  // glFinish on surfaces without a real swap
};

}  // namespace engine
