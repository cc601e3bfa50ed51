/*
 * Keeps the plugged-in game controllers open and turns their events into key presses appended to
 * the caller's list. Events enter through handle: device events open and close pads, buttons map
 * straight to keys, and the left stick is reduced to one press per push, using the direction
 * remembered for each pad. Pads and stick states are both stored under SDL's instance id. Rumble
 * goes to all the open pads.
 */
#include "engine/platform/sdl/sdl_pads.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
// The stick counts as pushed past half its travel and as let go below a third of it.
constexpr int kPushed = 16384;
// The gap between the two limits keeps a stick that trembles around 16384 from giving a press each
// time it crosses.
constexpr int kReleased = 10923;

// out is set only when the result is true; other buttons leave it untouched.
bool mapButton(Uint8 button, Key& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: out = Key::PadA; return true;
        case SDL_CONTROLLER_BUTTON_B: out = Key::Back; return true;  // B is the back key
        case SDL_CONTROLLER_BUTTON_X: out = Key::PadX; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = Key::PadY; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = Key::PadLeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = Key::PadRightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_START: out = Key::PadStart; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = Key::PadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = Key::PadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = Key::PadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = Key::PadRight; return true;
        default: return false;
    }
}

// -1, 0 or 1 for an axis value, holding the last direction until the stick is let go.
int direction(int value, int held) {
    if (value >= kPushed) return 1;
    if (value <= -kPushed) return -1;
    // Values 17000, 15000, 17000 keep direction 1 throughout and make one press. A drop to 10000
    // gives 0, so the next 17000 is a new press. The full-push tests come earlier, so a swing to
    // the opposite side switches at once.
    if (held != 0 && std::abs(value) >= kReleased) return held;
    return 0;
}
}  // namespace

SdlPads::~SdlPads() {
    // SDL must still be running here, so the object has to go before SDL quits.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void SdlPads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::warning(std::string("Pads: cannot open a pad (") + SDL_GetError() + ")");
        return;
    }
    // The device index serves only for opening, as it can shift when pads come and go. The
    // instance id stays with the pad and is what its later events carry.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open: SDL counts opens
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::info(std::string("Pads: plugged in: ") + (name ? name : "a pad"));
}

void SdlPads::close(int instanceId) {
    auto it = pads_.find(instanceId);
    // A removal for a pad that was never opened is ignored.
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    sticks_.erase(instanceId);
    Log::info("Pads: pulled out");
}

bool SdlPads::handle(const SDL_Event& e, std::vector<Key>& keys) {
    switch (e.type) {
        // SDL puts a device index in which for an added pad, but an instance id for a removed one.
        case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN: {
            Key k;
            if (mapButton(e.cbutton.button, k)) keys.push_back(k);
            // True says that the event was a pad's, even if its button has no key.
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
            Stick& s = sticks_[e.caxis.which];
            const bool horizontal = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            // A reference, so the assignment below updates the pad's stored direction. The two
            // axes are held apart, and a diagonal push can give two presses.
            int& held = horizontal ? s.x : s.y;
            const int now = direction(e.caxis.value, held);
            // A push from the middle is one step, like a press of the D-pad.
            if (now != 0 && now != held)
                keys.push_back(horizontal ? (now > 0 ? Key::PadRight : Key::PadLeft)
                                          : (now > 0 ? Key::PadDown : Key::PadUp));
            // Stored even when 0, otherwise a second push the same way would not count.
            held = now;
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMAPPED: return true;
        default: return false;
    }
}

void SdlPads::rumble(float strength, int milliseconds) {
    // Clamping keeps the product inside the Uint16 range: 0.5 becomes 32767, and 2.0 is treated as
    // 1.0. Both motors get the same level.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    for (auto& [id, pad] : pads_) SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(milliseconds));
}

}  // namespace engine
