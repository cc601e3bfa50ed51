#pragma once
// Game pads through SDL's game-controller API: every pad is opened when it is plugged in
// and closed when it is pulled out, at any time (the game goes on either way). Buttons and
// the D-pad become the game's keys; the left stick acts as the D-pad, with a dead zone and
// a lower release point so a stick resting near the edge does not flicker.
#include <map>
#include <vector>

#include "engine/platform/keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class SdlPads {
public:
    SdlPads() = default;
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;
    ~SdlPads();

    // Takes the pad events among SDL's; appends the keys that went down. True if it was one.
    bool handle(const SDL_Event& e, std::vector<Key>& keys);
    // A short vibration of every pad with a motor; pads without one ignore it.
    void rumble(float strength, int milliseconds);
    int count() const { return static_cast<int>(pads_.size()); }

private:
    struct Stick {
        int x = 0, y = 0;  // -1, 0 or 1: the direction the stick is held in
    };
    void open(int deviceIndex);
    void close(int instanceId);
    std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
    std::map<int, Stick> sticks_;
};

}  // namespace engine
