/*
 * Toggles and draws a modal dialog that can end the game. update() flips `shown` from the back
 * key, and onGUI() works out its layout afresh on each call, draws the box and acts on the two
 * buttons at once.
 */
#include "screens/quit_game_dialog.h"

#include "car/game_sounds.h"
#include "engine/platform/platform.h"
#include "screens/screen_common.h"
#include "texts/input_texts.h"

QuitGameDialog::Layout QuitGameDialog::compute(float W, float H) {
    // Sizes from W like every control of the screen, centred on the screen.
    Layout l;
    const float pw = 0.46f * W, ph = 0.2f * W;
    l.panel = {0.5f * W - 0.5f * pw, 0.5f * H - 0.5f * ph, pw, ph};
    l.heading = {l.panel.x, l.panel.y + 0.015f * W, pw, 0.075f * W};
    const float bw = 0.15f * W, bh = 0.07f * W, top = l.panel.y + 0.105f * W;
    // The buttons stand 0.02 W either side of the centre line: at W = 1000, YES spans 330 to 480
    // and NO 520 to 670, inside a panel from 270 to 730.
    l.yes = {0.5f * W - 0.02f * W - bw, top, bw, bh};
    l.no = {0.5f * W + 0.02f * W, top, bw, bh};
    l.headingFontSize = static_cast<int>(0.045f * W);
    l.buttonFontSize = static_cast<int>(0.035f * W);
    return l;
}

void QuitGameDialog::update() {
    if (engine::Input::backKeyDown() && engine::Application::canQuit()) {
        shown = !shown;
        focusNo_ = shown;  // opened by a key: NO, so Escape then Enter never quits
    }
}

bool QuitGameDialog::onGUI(engine::Style& panel, engine::Style& heading, engine::Style& button) {
    if (!shown) return false;
    const Layout l = compute(screens::ScreenW(), screens::ScreenH());
    engine::Gui::box(l.panel, "", panel);
    heading.fontSize = l.headingFontSize;
    engine::Gui::label(l.heading, InputTekst::quitgame(), heading);
    button.fontSize = l.buttonFontSize;
    if (engine::Gui::button(l.yes, InputTekst::yes(), button)) {
        GameSounds::Beep();
        engine::Application::quit();
    }
    if (engine::Gui::button(l.no, InputTekst::no(), button)) {
        GameSounds::Beep();
        shown = false;
    }
    if (focusNo_ && engine::Gui::isRepaint()) {
        // Comes right after NO's button call; clearing the flag makes it happen once per opening.
        engine::Gui::takeFocus();
        focusNo_ = false;
    }
    return true;
}
