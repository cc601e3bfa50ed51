/*
 * Shows runs close to the player's best for one car and track, and starts a race against the one
 * picked. Ask works out the time to centre on and requests the list, onGUI draws whatever has
 * arrived, and Pick requests the chosen run's tape. update then polls for that tape, checks it,
 * hands it to RivalSession and loads the track's scene. pickedRun_ ties these steps together: it
 * is non-zero only while a picked tape is awaited.
 */
#include "screens/online_rivals_screen.h"

#include <cmath>

#include "car/game_sounds.h"
#include "engine/platform/platform.h"
#include "gui/my_gui.h"
#include "online/online_service.h"
#include "progress/database.h"
#include "engine/core/log.h"
#include "progress/run_store.h"
#include "race/replay_tape.h"
#include "race/rival_session.h"
#include "screens/online_board_screen.h"
#include "screens/online_runs_table.h"
#include "screens/screen_common.h"
#include "texts/car_info_texts.h"
#include "texts/online_texts.h"

void OnlineRivalsScreen::start() {
    skin_ = screens::LoadSkin("settings/skin");
    background_ = screens::LoadTexture("settings/background");
    car_ = Database().playerCar();
    // The first track the player has a best on with this car.
    for (const RunBests& b : RunStore::allBests())
        if (b.car == car_ && !std::isnan(b.et)) {
            // With no best for this car the loop changes nothing and track_ stays at its initial
            // CITY.
            track_ = b.track;
            break;
        }
    Ask();
}

// Must run after each change of car_ or track_, since the list is requested for that pair. bestMs_
// is rounded to whole milliseconds, so 12.3456 s becomes 12346; it stays 0 when neither the player
// nor the service has a time, and 0 is then what the service is given.
void OnlineRivalsScreen::Ask() {
    scroll_ = {0.0f, 0.0f};
    bestMs_ = 0;
    for (const RunBests& b : RunStore::allBests())
        if (b.car == car_ && b.track == track_ && !std::isnan(b.et)) bestMs_ = static_cast<int>(std::lround(b.et * 1000.0));
    // Without a best of their own the player sees the runs nearest the world best.
    if (bestMs_ == 0)
        for (const online::WorldBest& w : online::Service::bests())
            if (w.car == car_ && w.track == track_) bestMs_ = w.worldEtMs;
    online::Service::askRivals(car_, track_, bestMs_);
}

void OnlineRivalsScreen::NextTrack() {
    int i = 0;
    for (int k = 0; k < OnlineBoardScreen::kTrackCount; ++k)
        if (track_ == OnlineBoardScreen::kTracks[k]) i = k;
    // From the last track, index 2, (2 + 1) % 3 gives 0 and the filter starts over. A track not in
    // the list leaves i at 0, so the step goes to the second entry.
    track_ = OnlineBoardScreen::kTracks[(i + 1) % OnlineBoardScreen::kTrackCount];
    Ask();
}

void OnlineRivalsScreen::Pick(const online::BoardRun& run) {
    GameSounds::Beep();
    pickedRun_ = run.runId;
    pickedName_ = run.player;
    note_ = OnlineTexts::get(OnlineTexts::Loading);
    online::Service::askTape(run.runId);
}

void OnlineRivalsScreen::update() {
    if (engine::Input::backKeyDown()) Back();
    // The picked run's tape, once it has come: raced on its own track.
    const online::Fetch& t = online::Service::tape();
    // A tape left from another pick has a different run id and is passed over. A failed fetch for
    // this run goes on, so that the player gets the note below.
    if (pickedRun_ == 0 || t.tapeRunId != pickedRun_ || t.state == online::Fetch::State::Waiting) return;
    // Cleared before the tape is judged, so one pick is handled once and not again on each later
    // update.
    pickedRun_ = 0;
    ReplayTape tape;
    // The order matters: decodeReplay fills tape, and only if it succeeds do the tests after it
    // read tape's fields.
    const bool usable = t.state == online::Fetch::State::Ready && decodeReplay(t.tape, tape) == ReplayRefusal::None &&
                        tape.lastGo() >= 0 && tape.track == track_;
    if (!usable) {
        engine::Log::warning("Rivals: the picked run's tape cannot be raced");
        note_ = OnlineTexts::get(OnlineTexts::RivalNoTape);
        return;
    }
    engine::Log::info("Rivals: racing " + pickedName_ + " on " + tape.track);
    // Copied out first, because the next line moves the tape away.
    const std::string scene = tape.track;
    RivalSession::set(std::move(tape), pickedName_);
    screens::LoadSceneOnce(scene);
}

void OnlineRivalsScreen::Back() {
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce("RECORDS");
}

void OnlineRivalsScreen::onGUI() {
    using T = OnlineTexts;
    const float W = screens::ScreenW(), H = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, W, H}, background_);
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin_->custom(6));
        return;
    }
    const float u = std::min(W, H * 16.0f / 9.0f);
    engine::Style& button = skin_->custom(4);
    screens::SetFontSize(button, 0.04f, u);
    engine::Gui::label({0.0f, 0.0f, W, 0.07f * u}, T::get(T::RivalsTitle), button);
    plain_ = screens::PlainTextStyle(button, engine::TextAnchor::MiddleCenter);
    screens::SetFontSize(plain_, 0.022f, u);
    engine::Gui::label({0.0f, 0.07f * u, W, 0.035f * u}, T::get(T::RivalsHint), plain_);

    // The player's own car, then the track to pick.
    const float fw = std::min(0.3f * u, 0.46f * W), fh = 0.055f * u, fy = 0.105f * u;
    screens::SetFontSize(plain_, 0.025f, u);
    screens::SetFontSize(button, 0.025f, u);
    engine::Gui::label({W / 2.0f - fw - 0.01f * u, fy, fw, fh}, CarInfoTekst::carName(car_), plain_);
    if (engine::Gui::button({W / 2.0f + 0.01f * u, fy, fw, fh}, track_, button)) NextTrack();

    const float top = fy + fh + 0.015f * u, backH = 0.08f * u;
    const online::Fetch& list = online::Service::rivals();
    const int picked = screens::DrawRunsTable(list, {0.02f * W, top, 0.96f * W, H - backH - 0.02f * u - top}, skin_, scroll_, true);
    // The index belongs to the list just drawn, so it is used at once, in the same pass.
    if (picked >= 0 && !screens::SceneLoading()) Pick(list.runs[static_cast<std::size_t>(picked)]);
    if (!note_.empty()) engine::Gui::label({0.32f * u, H - backH, W - 0.32f * u, backH}, note_, plain_);
    // button refers to the skin's own style, which DrawRunsTable sets to the row size when it
    // shows runs, so BACK needs its size set again.
    screens::SetFontSize(button, 0.04f, u);
    if (MyGUI::Button(0.0f, H - backH, 0.3f * u, backH, T::get(T::Back), button)) Back();
}
