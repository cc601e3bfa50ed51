/*
 * Turns by a fixed angle per update, so spinning speed follows the frame rate.
 */
#include "race/rotation_cube.h"

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"

void rotationCube::start() { engine::Application::setTargetFrameRate(-1); }

void rotationCube::update() {
    gameObject()->transform().rotateLocal({0.0f, 1.0f, 0.0f}, 2.0f);
}
