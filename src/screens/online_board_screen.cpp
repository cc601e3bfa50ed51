/*
 * Shows a table of online runs that two buttons filter by car and by track. Opening the screen or
 * changing a filter sends a new request to the online service, while each drawing pass reads
 * whatever board the service holds then, so the screen keeps no copy of the results. Leaving goes
 * through one path, shared by the BACK button and the back key.
 */
#include "screens/online_board_screen.h"

#include <cmath>

#include "car/game_sounds.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "gui/my_gui.h"
#include "online/online_service.h"
#include "progress/database_static.h"
#include "progress/slip_format.h"
#include "screens/ldrbrd.h"
#include "screens/online_runs_table.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/online_texts.h"

void OnlineBoardScreen::start() {
    skin_ = screens::LoadSkin("settings/skin");
    background_ = screens::LoadTexture("settings/background");
    Ask();
}

void OnlineBoardScreen::Ask() {
    // The old offset belongs to the previous list, so a new request starts from the top.
    scroll_ = {0.0f, 0.0f};
    online::Service::askBoard(car_, track_, 100);
}

void OnlineBoardScreen::NextCar() {
    // Steps through 0 to kCars - 1, then -1, which stands for all cars, and round to 0 again.
    car_ = car_ + 1 >= kCars ? -1 : car_ + 1;
    Ask();
}

void OnlineBoardScreen::NextTrack() {
    // An empty track_ means all tracks and matches no entry, so i stays -1 and the next choice is
    // kTracks[0]; after the last entry it becomes empty again.
    int i = -1;
    for (int k = 0; k < kTrackCount; ++k)
        if (track_ == kTracks[k]) i = k;
    track_ = i + 1 >= kTrackCount ? std::string() : std::string(kTracks[i + 1]);
    Ask();
}

void OnlineBoardScreen::update() {
    if (engine::Input::backKeyDown()) Back();
}

void OnlineBoardScreen::Back() {
    // A repeated press during a scene change neither beeps nor requests again.
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce(ldrbrd::kBackScene);
}

void OnlineBoardScreen::onGUI() {
    using T = OnlineTexts;
    const float W = screens::ScreenW(), H = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, W, H}, background_);
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin_->custom(6));
        return;
    }
    const float u = std::min(W, H * 16.0f / 9.0f);  // a tall screen lays out as its width allows
    engine::Style& button = skin_->custom(4);
    screens::SetFontSize(button, 0.04f, u);
    engine::Gui::label({0.0f, 0.0f, W, 0.08f * u}, T::get(T::BoardTitle), button);

    const float fw = std::min(0.3f * u, 0.46f * W), fh = 0.06f * u, fy = 0.085f * u;
    screens::SetFontSize(button, 0.025f, u);
    const std::string carText = car_ < 0 ? T::get(T::AllCars) : CarInfoTekst::carName(car_);
    const std::string trackText = track_.empty() ? T::get(T::AllTracks) : track_;
    if (engine::Gui::button({W / 2.0f - fw - 0.01f * u, fy, fw, fh}, carText, button)) NextCar();
    if (engine::Gui::button({W / 2.0f + 0.01f * u, fy, fw, fh}, trackText, button)) NextTrack();

    // The table fills what is left between the filters and BACK: at 1920 x 1080 it runs from y =
    // 307.2 to 888, and BACK starts at 926.4.
    const float top = fy + fh + 0.015f * u, backH = 0.08f * u;
    screens::DrawRunsTable(online::Service::board(), {0.02f * W, top, 0.96f * W, H - backH - 0.02f * u - top},
                           skin_, scroll_, false);

    // The style is shared with the filter buttons, which shrank its font, so BACK needs the larger
    // size set again.
    screens::SetFontSize(button, 0.04f, u);
    if (MyGUI::Button(0.0f, H - backH, 0.3f * u, backH, T::get(T::Back), button)) Back();
}
