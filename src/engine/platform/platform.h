#pragma once
// What the game needs from the device: screen size, touches, the back key, a few desktop
// keys, the target frame rate, the system language and the social service. The SDL
// platform and the scriptable headless platform implement it; game code reads it through
// Screen, Input and Application below.
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/platform/keys.h"
#include "engine/scene/transform.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // screen pixels, y up from the bottom
    Vec2 deltaPosition{0.0f};  // movement since the last frame, pixels, y up
    TouchPhase phase = TouchPhase::Began;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Gathers this frame's input. Pointer events for the GUI passes are appended to `events`.
    virtual void pollEvents(std::vector<GuiEvent>& events) = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual const std::vector<Touch>& touches() const = 0;
    // Keys that went down during the last poll.
    virtual bool keyWentDown(Key k) const = 0;
    virtual bool quitRequested() const = 0;
    virtual void setTargetFrameRate(int fps) = 0;  // -1: the platform default
    virtual int targetFrameRate() const = 0;
    virtual std::string systemLanguage() const = 0;  // ISO 639-1 code, "" when unknown
    virtual std::string userDataFolder() const = 0;
    virtual void openLeaderboard() = 0;
    virtual void setTitle(const std::string&) {}
    // Ends the game at the end of this frame (the desktop's quit dialog).
    virtual void requestQuit() = 0;
    // Whether the game may end itself: false on Android, where the system closes apps.
    virtual bool canQuit() const { return true; }
    // A short vibration of every pad that has a motor; nothing where there is none.
    virtual void rumble(float /*strength*/, int /*milliseconds*/) {}
    // Pads plugged in now.
    virtual int padCount() const { return 0; }
    // The mouse wheel's (or a touchpad's two-finger) scroll during the last poll, in notches:
    // y > 0 away from the user (the content moves down), x > 0 to the right.
    virtual Vec2 wheel() const { return Vec2(0.0f); }
    // Screen pixels per millimetre (the drag threshold); a phone's medium density unless known.
    virtual float pixelsPerMillimetre() const { return 160.0f / 25.4f; }
    // Hands the drawn frame to the screen (a swap); nothing where there is no screen.
    virtual void present() {}
};

class Screen {
public:
    static int width();
    static int height();
};

class Input {
public:
    static int touchCount();
    static Touch touch(int index);
    // The back key (Escape, Android back) went down in this frame.
    static bool backKeyDown();
    // The back key went down since the previous fixed step; read it in fixedUpdate.
    static bool backKeyDownFixed();
    static bool keyDown(Key k);  // went down in this frame
    // The wheel's scroll in this frame, in notches (y > 0: away from the user); see Platform.
    static Vec2 wheel();
    static void rumble(float strength, int milliseconds);
};

class Application {
public:
    static void setTargetFrameRate(int fps);
    static int targetFrameRate();
    static std::string systemLanguage();
    static void openLeaderboard();
    static bool canQuit();
    static void quit();
    static Platform& platform();
    // Scene that stands in for the social service's leaderboard display on platforms that
    // have none (the desktop, headless runs): "LADDER" unless set; empty shows nothing.
    static void setLeaderboardScene(std::string name);
    static const std::string& leaderboardScene();
};

// Loads the leaderboard scene, if one is set and a world is running; false otherwise.
bool showLeaderboardScene();

}  // namespace engine
