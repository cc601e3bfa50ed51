#pragma once
// The race progress strip: a small panel in the free space at the top left of the race
// overlay, right of the pause button and left of the mirror picture, with both cars'
// distance along the track as dots on two lanes, the finish at the lanes' end and the gap
// between the cars in metres; with the ghost of the best run, a third, hollow dot. Drawn with
// the gear controls; reads the cars, changes nothing.
#include <cmath>
#include <memory>
#include <string>

#include "engine/gui/gui.h"

namespace engine {
class Texture;
}

struct ProgressStripLayout {
    engine::Rect panel;
    float trackLeft = 0, trackRight = 0;   // x of the start and of the finish
    float oponentLaneY = 0, playerLaneY = 0;
    float laneThickness = 0, dotSize = 0;
    engine::Rect finish;                   // the chequered post
    engine::Rect gapText;
    int fontSize = 0;

    // Fractions of W like the rest of the overlay: 0.115 W to 0.345 W across, from 0.012 W
    // down, 0.068 W tall.
    static ProgressStripLayout compute(float W, float H);
    // Where a car `fraction` (0 start .. 1 finish) of the way along stands.
    float dotX(float fraction) const { return trackLeft + fraction * (trackRight - trackLeft); }
};

class ProgressStrip {
public:
    static constexpr const char* kTextStyleName = "progress strip";

    // Share of the way from the start line (z = 0) to the finish, 0..1.
    static float fraction(float z, float finishZ);
    // The player's lead in whole metres (negative: behind), rounded to the nearest metre.
    static int gapMetres(float playerZ, float oponentZ);

    void load();
    // `ghostZ`: the ghost of the best run, a hollow dot on the player's lane (NaN: none).
    void draw(float W, float H, float playerZ, float oponentZ, float finishZ, float ghostZ = NAN);
    static const engine::Vec4& ghostColour();

private:
    std::shared_ptr<engine::Texture> dot_, finish_, line_, ring_;
    engine::Style panel_, text_;
    std::string gap_;
};
