#pragma once
// The six control rectangles of the showroom, kept up to date for the current screen size.
// Sizes are fractions of the screen width W: arrows and the settings button are squares of
// 0.12 W, the two text buttons 0.25 W by W/16. Recomputed only when the size changes.
#include "engine/gui/gui.h"

class GlSkrGUIRects {
public:
    engine::Rect leftRect;      // previous-car arrow, bottom-left
    engine::Rect rightRect;     // next-car arrow, bottom-right
    engine::Rect lockedRect;    // padlock over a locked car, screen centre
    engine::Rect tuneRect;      // open the garage, top centre
    engine::Rect settingsRect;  // settings, top-right
    engine::Rect raceRect;      // race, bottom centre
    float screenWidth = 100.0f;
    float screenHeight = 100.0f;

    // Brings the rectangles up to date for the current screen size.
    void RecalculateGUIRects();
    // The same for a given size in pixels (what the no-argument form uses).
    void RecalculateGUIRects(float W, float H);
};
