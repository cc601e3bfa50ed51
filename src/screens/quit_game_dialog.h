#pragma once
// The desktop's way out: a "QUIT GAME?" dialog with YES and NO, opened by the back key
// (Escape) in the showroom, where the back key has nothing else to do, with NO focused.
// YES ends the game,
// NO or the back key again closes the dialog. Where the platform may not end the game
// (Android), the back key keeps doing nothing.
#include "engine/gui/gui.h"

class QuitGameDialog {
public:
    struct Layout {
        engine::Rect panel, heading, yes, no;
        int headingFontSize = 0, buttonFontSize = 0;
    };
    static Layout compute(float W, float H);

    bool shown = false;

    // Call once per frame: the back key opens or closes the dialog.
    void update();
    // Draws the dialog with the `panel`, `heading` and `button` (YES, NO) styles; true while
    // it is shown, so the screen draws nothing else under it.
    bool onGUI(engine::Style& panel, engine::Style& heading, engine::Style& button);

private:
    bool focusNo_ = false;  // hand the focus to NO in the next repaint
};
