#pragma once
// Swipe filter of the showroom and the garage: the sum of the last four touch movements,
// scaled so that the same swipe across the same fraction of the screen turns the view equally
// on every screen width. It is a sum, not a mean: four equal movements count four times.
#include "engine/scene/transform.h"

class SwipeTouch {
public:
    // Compensation from the current screen width.
    SwipeTouch();
    // Compensation from a given screen width in pixels; a width that is not positive is
    // taken as 1280 (no compensation), with one log line.
    explicit SwipeTouch(float screenWidth);

    engine::Vec2 deltaFilter[4] = {};  // ring of the last four movements, pixels
    int i = 0;                         // slot the next movement overwrites
    float screenWidth_compensation = 1.0f;  // 1280 / W
    float sensitivity = 0.1f;

    // Stores one movement (pixels) in the ring.
    void UpdateDeltaValue(engine::Vec2 deltaValue);
    // Sum of the four stored movements x sensitivity x screen-width compensation.
    engine::Vec2 GetFilterDelta() const;
};
