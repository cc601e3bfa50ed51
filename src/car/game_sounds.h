#pragma once
// One-shot interface and car sounds.
#include "engine/scene/transform.h"

class GameSounds {
public:
    // The button beep at the origin, when the beep setting is on.
    static void Beep();
    static void PlayBlowoff(engine::Vec3 position);
    static void PlaySquiel(engine::Vec3 position);
};
