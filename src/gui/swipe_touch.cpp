/*
 * Stores touch movements in a ring of four and returns their scaled sum. On a screen 640 wide the
 * compensation is 2, so four movements of 10 pixels give 40 x 0.1 x 2 = 8.
 */
#include "gui/swipe_touch.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

SwipeTouch::SwipeTouch() : SwipeTouch(static_cast<float>(engine::Screen::width())) {}

SwipeTouch::SwipeTouch(float screenWidth) {
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(screenWidth > 0.0f) || !std::isfinite(screenWidth)) {
        engine::Log::warning("SwipeTouch: screen width " + std::to_string(screenWidth) +
                             " is not usable, swipes are not compensated");
        screenWidth = 1280.0f;
    }
    screenWidth_compensation = 1280.0f / screenWidth;
}

void SwipeTouch::UpdateDeltaValue(engine::Vec2 deltaValue) {
    deltaFilter[i] = deltaValue;
    i = (i + 1) % 4;
}

engine::Vec2 SwipeTouch::GetFilterDelta() const {
    engine::Vec2 sum{0.0f};
    for (const engine::Vec2& d : deltaFilter) sum += d;
    return sum * sensitivity * screenWidth_compensation;
}
