/*
 * Draws a full-window background with a centred title and an OK button, laid out afresh from the
 * window size on each pass; pressing OK latches the loading flag and requests the showroom scene.
 */
#include "screens/game_over.h"

#include "texts/gui_tekst.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

void GameOver::start() {
    scrh = screens::ScreenH();
    scrw = screens::ScreenW();
    backgrnd = screens::LoadTexture(kBackgroundPath);
    skin = screens::LoadSkin(kSkinPath);
}

void GameOver::onGUI() {
    // The window can change size at any time: the layout follows it.
    scrw = screens::ScreenW();
    scrh = screens::ScreenH();
    const float W = scrw;
    const float H = scrh;
    screens::DrawTexture({0.0f, 0.0f, W, H}, backgrnd);

    // Once OK has set the flag, later passes stop here, so the button is no longer drawn and
    // cannot ask for the scene twice.
    if (loading) {
        MyGUI::LoadingLabel(skin->custom(2));
        return;
    }

    engine::Style& title = skin->custom(1);
    screens::SetFontSize(title, 0.07f, W);
    // Widths scale with W and tops with H: at W = 1280 the title is about 699 wide and starts near
    // x = 291.
    const float titleW = 0.546f * W;
    engine::Gui::label({W / 2.0f - titleW / 2.0f, 0.2f * H, titleW, 0.156f * W}, GUITekst::gameover(), title);

    engine::Style& ok = skin->custom(0);
    screens::SetFontSize(ok, 0.07f, W);
    const float okW = 0.234f * W;
    if (engine::Gui::button({W / 2.0f - okW / 2.0f, 0.6f * H, okW, 0.1171f * W}, GUITekst::ok(), ok) && !loading) {
        loading = true;
        screens::LoadSceneOnce("SHOWROOM");
    }
}
