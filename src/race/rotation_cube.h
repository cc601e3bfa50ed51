#pragma once
// Decorative spinner: turns its object 2 degrees a frame about its own up axis, and hands
// the frame rate back to the platform default when it starts.
#include "engine/scene/script.h"

class rotationCube : public engine::Script {
public:
    void start() override;
    void update() override;
};
