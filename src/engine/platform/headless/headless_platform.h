#pragma once
// Scriptable platform for tests and headless runs: set the screen size, put fingers down,
// move and lift them, press keys; the next frame sees it exactly like real input.
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 1280, int height = 720);

    // --- scripting (positions in GUI pixels: origin top-left, y down) ---
    void setScreenSize(int w, int h);
    void setLanguage(std::string code) { language_ = std::move(code); }
    void setUserDataFolder(std::string f) { dataFolder_ = std::move(f); }
    void touchDown(Vec2 guiPos);
    void touchMove(Vec2 guiPos);
    void touchUp();
    void pressKey(Key k);
    void scrollWheel(Vec2 notches) { pendingWheel_ += notches; }
    void requestQuit() override { quit_ = true; }
    int leaderboardOpened() const { return leaderboardOpened_; }
    // Pads: plugged in and out like a real one; rumbles are counted, not felt.
    void setPadCount(int n) { pads_ = n; }
    int rumbles() const { return rumbles_; }
    // An Android-like device: the game may not end itself.
    void setCanQuit(bool on) { canQuit_ = on; }

    // --- Platform ---
    void pollEvents(std::vector<GuiEvent>& events) override;
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    const std::vector<Touch>& touches() const override { return touches_; }
    bool keyWentDown(Key k) const override;
    bool quitRequested() const override { return quit_; }
    void setTargetFrameRate(int fps) override { targetFps_ = fps; }
    int targetFrameRate() const override { return targetFps_; }
    std::string systemLanguage() const override { return language_; }
    std::string userDataFolder() const override { return dataFolder_; }
    void openLeaderboard() override;
    bool canQuit() const override { return canQuit_; }
    void rumble(float strength, int milliseconds) override;
    int padCount() const override { return pads_; }
    Vec2 wheel() const override { return wheel_; }

private:
    struct Pending {
        enum class Kind { Down, Move, Up, Key } kind;
        Vec2 pos;
        Key key;
    };
    std::vector<Pending> pending_;
    std::vector<Touch> touches_;
    std::vector<Key> keys_;
    Vec2 wheel_{0.0f}, pendingWheel_{0.0f};
    Vec2 fingerPos_{0.0f};
    bool fingerDown_ = false;
    int width_, height_;
    int targetFps_ = -1;
    std::string language_ = "en";
    std::string dataFolder_ = "/tmp";
    bool quit_ = false;
    int leaderboardOpened_ = 0;
    int pads_ = 0;
    int rumbles_ = 0;
    bool canQuit_ = true;
};

}  // namespace engine
