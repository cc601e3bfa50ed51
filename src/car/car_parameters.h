#pragma once
// The record a car is built from: which car, its looks, its power and what kind of car it
// is (race car or display car, player's or opponent's). LoadCar may change it (the sound
// flag, and the player's installed parts decoded into it).
#include "engine/scene/transform.h"
#include "progress/color.h"

struct CarParameters {
    bool oponent = false;      // the record's styling and power are used unchanged
    int carID = 0;
    Color carColor;
    bool active = false;       // race car: wheels, tyre smoke and tyre marks
    bool sound = false;        // create the car's sounds (cleared when engine sound is off)
    bool fixLeftRight = false; // set by callers, read by nobody
    bool coliders = false;     // set by callers, read by nobody
    engine::Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};  // all-zero: no rotation
    engine::Vec3 position{0.0f};  // the car is dropped from here onto the ground below
    int decal = 0;
    int spoiler = 0;
    bool blower = false;
    float power = 0.0f;        // HP
    bool lights = false;
};
