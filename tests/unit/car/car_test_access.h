/*
 * Lends tests static accessors that forward straight to members of the car classes, which must
 * name these structs as friends where those members are private. Accessors returning a non-const
 * reference let a test set state as well as read it, while those returning a value or const
 * reference only observe. Returned references stay valid only as long as the object passed in.
 */
#pragma once
// Reach into the car classes' private state for tests.
#include "car/camera_rigging.h"
#include "car/car_engine.h"
#include "car/car_sound.h"
#include "car/menu_music.h"
#include "car/tyre_tracks.h"
#include "car/whole_car.h"

struct CarEngineTestAccess {
    static float TorqueCurve(CarEngine& e, float rpm) { return e.TorqueCurve(rpm); }
};

struct WholeCarTestAccess {
    static CarEngine& ce(WholeCar& c) { return c.ce; }
    static CarSound& fmz(WholeCar& c) { return c.fmz; }
    static float& power(WholeCar& c) { return c.power; }
    static int& gear(WholeCar& c) { return c.gear; }
    static int timer(const WholeCar& c) { return c.timer; }
    static bool isshifting(const WholeCar& c) { return c.isshifting; }
    static bool& isOponent(WholeCar& c) { return c.isOponent; }
    static bool pause(const WholeCar& c) { return c.pause; }
    static bool sound(const WholeCar& c) { return c.sound; }
    static bool blower(const WholeCar& c) { return c.blower; }
    // A reference to the pointer itself, so a test can swap or null the object the car holds.
    static engine::GameObject*& flame(WholeCar& c) { return c.flame; }
    // Index 0 to 3 picks fl, fr, rl, rr, so 3 gives rr; i is not checked. The array is rebuilt per
    // call and so follows reloads.
    static engine::GameObject* wheel(const WholeCar& c, int i) {
        engine::GameObject* w[] = {c.fl, c.fr, c.rl, c.rr};
        return w[i];
    }
    static engine::GameObject* tailLight(const WholeCar& c) { return c.tailLight; }
    static engine::GameObject* headlight(const WholeCar& c) { return c.headlight; }
    // Any index other than 0 gives tyreSmoke1.
    static engine::GameObject* tyreSmoke(const WholeCar& c, int i) { return i == 0 ? c.tyreSmoke0 : c.tyreSmoke1; }
    static bool squealCondition(const WholeCar& c) { return c.SmokeSquilingTyreTracksCondition(); }
    static TyreTracks& trackLeft(WholeCar& c) { return c.trackLeft; }
};

struct TyreTracksTestAccess {
    static int skidding(const TyreTracks& t) { return t.skidding; }
    static bool initialized(const TyreTracks& t) { return t.initialized; }
};

struct CameraRiggingTestAccess {
    static float dumper(const cameraRigging& c) { return c.akceleracijaDumper; }
};

struct CarSoundTestAccess {
    static bool initialized(const CarSound& s) { return s.initialized; }
    static const engine::EventInstance& engineFM(const CarSound& s) { return s.engineFM; }
    static const engine::EventInstance& squiel(const CarSound& s) { return s.squiel; }
};
