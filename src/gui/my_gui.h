#pragma once
// Drawing helpers every screen shares: a button at four numbers, the centred loading label,
// and the switch to the 1280 x 720 reference frame. Stateless.
//
// Layout rules of the screens: sizes are fractions of the screen width W (heights too), and
// a font size is set on its style just before drawing as a fraction of W truncated to an
// integer. The start-up screen instead draws at fixed 1280 x 720 coordinates after Scale().
#include <string_view>

#include "engine/gui/gui.h"

class MyGUI {
public:
    // A button with `text` and `guistyle`; true in the pass in which it is activated.
    static bool Button(float left, float top, float width, float height, std::string_view text,
                       engine::Style& guistyle);
    // Sets the style's font size to 0.05 W and draws the localised "loading..." text centred.
    static void LoadingLabel(engine::Style& guistyle);
    // For the rest of this GUI pass, stretch 1280 x 720 coordinates over the whole screen.
    static void Scale();

    // Layout of the above for a screen of W x H pixels.
    static int LoadingFontSize(float W);
    static engine::Rect LoadingRect(float W, float H);
    static engine::Vec3 ScaleFactors(float W, float H);
};
