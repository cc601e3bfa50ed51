#include "screens/records_screen.h"

#include <cmath>

#include "car/game_sounds.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "progress/database_static.h"
#include "progress/run_store.h"
#include "progress/slip_format.h"
#include "gui/my_gui.h"
#include "online/online_service.h"
#include "screens/online_records.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"
#include "texts/online_texts.h"
#include "texts/slip_texts.h"

namespace {
// Share of the table's width per column.
constexpr float kWidths[RecordsScreen::kColumns] = {0.17f, 0.11f, 0.12f, 0.13f, 0.11f, 0.14f, 0.11f, 0.11f};
constexpr float kRowPerWidth = 0.045f;  // row height as a share of the screen width
}  // namespace

void RecordsScreen::start() {
    using T = SlipTexts;
    skin_ = screens::LoadSkin("settings/skin");
    background_ = screens::LoadTexture("settings/background");
    cell_ = screens::PlainTextStyle(skin_->custom(4), engine::TextAnchor::MiddleCenter);
    heading_ = cell_;
    heading_.normal.textColor = {1.0f, 0.82f, 0.25f, 1.0f};

    const bool kmh = DatabaseStatic::GetGaugeKMH();
    const std::string unit = kmh ? GUITekst::kmh() : GUITekst::MPH();
    rows_.push_back({T::get(T::Car), T::get(T::Track), T::get(T::Et), T::get(T::Total), T::get(T::Ft60),
                     std::string(T::get(T::Trap)) + " " + unit, T::get(T::Races), T::get(T::Wins)});
    for (const RunBests& b : RunStore::allBests()) {
        rows_.push_back({CarInfoTekst::carName(b.car), GuideTekst::trackName(b.track), slipFormat::time(b.et), slipFormat::time(b.total),
                         slipFormat::time(b.et60), slipFormat::speedFigure(b.trapKmh, kmh), std::to_string(b.races),
                         std::to_string(b.wins)});
        if (auto world = screens::OnlineRecordsRow(b.car, b.track)) rows_.push_back(*world);
    }
    title_ = T::get(T::Records);
    empty_ = T::get(T::NoRaces);
    back_ = GUITekst::back();
    rivals_ = OnlineTexts::get(OnlineTexts::Rivals);
}

void RecordsScreen::update() {
    if (engine::Input::backKeyDown()) Back();
}

void RecordsScreen::Back() {
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce("SETTINGS");
}

void RecordsScreen::onGUI() {
    const float W = screens::ScreenW(), H = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, W, H}, background_);
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin_->custom(6));
        return;
    }
    const float rowH = kRowPerWidth * W;
    const int font = static_cast<int>(std::min(rowH * 0.6f, 0.022f * W));
    cell_.fontSize = heading_.fontSize = font;

    engine::Style& title = skin_->custom(4);
    screens::SetFontSize(title, 0.05f, W);
    engine::Gui::label({0.0f, 0.0f, W, 0.1f * W}, title_, title);
    if (engine::Input::touchCount() > 0)
        scroll_.y += engine::Input::touch(0).deltaPosition.y * engine::Time::deltaTime() * 100.0f;
    screens::WheelScroll(scroll_, 0.08f * H);
    const float top = 0.1f * W, viewH = H - 0.09f * W - top - 0.01f * W;
    const float left = 0.03f * W, width = 0.94f * W;
    const float contentH = std::max(viewH, rowH * static_cast<float>(rows_.size() + 1));
    engine::Gui::setSkin(skin_);
    scroll_ = engine::Gui::beginScrollView({0.0f, top, W, viewH}, scroll_, {0.0f, 0.0f, 0.9f * W, contentH});
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        float x = left;
        for (int c = 0; c < kColumns; ++c) {
            const float w = kWidths[c] * width;
            engine::Gui::label({x, static_cast<float>(r) * rowH, w, rowH}, rows_[r][static_cast<std::size_t>(c)],
                               r == 0 ? heading_ : cell_);
            x += w;
        }
    }
    if (rows_.size() == 1) engine::Gui::label({left, rowH, width, rowH}, empty_, cell_);
    engine::Gui::endScrollView();

    engine::Style& back = skin_->custom(4);
    screens::SetFontSize(back, 0.05f, W);
    if (MyGUI::Button(0.0f, H - 0.09f * W, 0.3f * W, 0.09f * W, back_, back)) Back();
    if (online::Service::enabled() && MyGUI::Button(0.7f * W, H - 0.09f * W, 0.3f * W, 0.09f * W, rivals_, back) &&
        !screens::SceneLoading()) {
        GameSounds::Beep();
        screens::LoadSceneOnce("ONLINE_RIVALS");
    }
}
