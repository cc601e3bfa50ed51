#include "gui/gl_skr_gui_rects.h"

#include "engine/platform/platform.h"

void GlSkrGUIRects::RecalculateGUIRects() {
    RecalculateGUIRects(static_cast<float>(engine::Screen::width()),
                        static_cast<float>(engine::Screen::height()));
}

void GlSkrGUIRects::RecalculateGUIRects(float W, float H) {
    // Runs on every showroom GUI pass: two comparisons unless the screen changed.
    if (screenWidth == W && screenHeight == H) return;
    screenWidth = W;
    screenHeight = H;

    const float s = 0.12f * W;  // arrow and padlock squares
    const float b = 0.25f * W;  // text button width
    const float c = 0.25f * b;  // text button height (W / 16)

    leftRect = {0.0f, H - s, s, s};
    rightRect = {W - s, H - s, s, s};
    lockedRect = {W * 0.5f - s * 0.5f, H * 0.5f - s * 0.5f, s, s};
    tuneRect = {W * 0.5f - b * 0.5f, 0.0f, b, c};
    raceRect = {W * 0.5f - b * 0.5f, H - c, b, c};
    settingsRect = {W - W * 0.12f, 0.0f, W * 0.12f, W * 0.12f};
}
