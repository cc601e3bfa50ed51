#include "screens/win_scr.h"

#include <utility>

#include "car/game_sounds.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"
#include "progress/race_reward.h"
#include "progress/run_store.h"
#include "race/replay_session.h"
#include "race/shift_costs_kept.h"
#include "race/rival_session.h"
#include "texts/gui_tekst.h"
#include "texts/online_texts.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

namespace {
constexpr const char* kBackground = "settings/background";
constexpr const char* kSkin = "settings/skin";
}  // namespace

void win_scr::preload(engine::World& preview) {
    preview.preloadPicture(screens::LoadTexture(kBackground));
    preview.preloadSkin(screens::LoadSkin(kSkin));
}

void win_scr::start() {
    scrw = screens::ScreenW();
    scrh = screens::ScreenH();
    const int carID = bp.playerCar();
    background = screens::LoadTexture(kBackground);
    skin = screens::LoadSkin(kSkin);

    const std::string winner = bp.GetWinner();
    // A race against another player's run counts no win and gives no prize.
    const std::string rival = RivalSession::tape() ? RivalSession::name() : std::string();
    const bool rivalRace = RivalSession::tape() != nullptr && (winner == "PLAYER" || winner == "OPONENT");
    RivalSession::clear();
    if (rivalRace) {
        guiON = true;
        winer = winner == "PLAYER" ? Winer::player : Winer::oponent;
    } else if (auto back = takeMemo()) {
        // Back from a replay of this race: shown as before, nothing counted or given again.
        winer = back->winer;
        ng.prizeString = back->headline;
        guiON = true;
    } else if (winner == "PLAYER") {
        // Rewarded here once (the count, the prize or the game's end in one transaction);
        // a screen shown again for the same win shows it without a second reward.
        winer = Winer::player;
        const std::optional<RaceReward::Grant> grant = RaceReward::grantDue();
        if (grant && grant->gameOver) {
            engine::world().loadScene("gameover");
        } else {
            guiON = true;
            if (grant) ng.prizeString = grant->prize;
        }
    } else if (winner == "NOONE") {
        guiON = true;
        winer = Winer::canceled;
    } else if (winner == "OPONENT") {
        guiON = true;
        if (bp.IsOwnerOfCar(carID + 1))
            winer = Winer::oponent_unused_car;
        else if (AreThereAnyUnusedPerformanceParts(carID))
            winer = Winer::oponent_unused_upgrades;
        else
            winer = Winer::oponent;
    }
    // Any other record leaves the screen blank; the back key still leads out.
    switch (winer) {
        case Winer::player: headline_ = ng.prizeString; break;  // GetReward() without the copy
        case Winer::oponent: headline_ = GUITekst::youlost(); break;
        case Winer::canceled: headline_ = GUITekst::racecanceled(); break;
        case Winer::oponent_unused_upgrades: headline_ = GUITekst::youlosttryusingupgrades(); break;
        case Winer::oponent_unused_car: headline_ = GUITekst::youlosttryusingupgengine(); break;
    }
    if (rivalRace) headline_ = OnlineTexts::rivalOutcome(winer == Winer::player, rival);
    nextRace_ = GUITekst::nextrace();
    showroom_ = GUITekst::showroom();
    if (guiON && winer != Winer::canceled) LoadSlip(carID);
}

void win_scr::LoadSlip(int carID) {
    const std::optional<RunRecord> run = RunStore::lastRun();
    if (!run || run->car != carID) return;
    slip.set(*run, RunStore::bests(run->car, run->track, run->id), DatabaseStatic::GetGaugeKMH(), skin->custom(4),
             skin->custom(8));
    // What each shift cost, as kept with the run or raced again off the frame thread: the
    // slip shows the costs when they are in.
    costsFor_ = run;
}

std::optional<win_scr::ResultMemo> win_scr::takeMemo() {
    std::optional<ResultMemo> m = std::exchange(memo, std::nullopt);
    const ReplayTape* race = ReplaySession::lastFinished();
    if (m && !(race && race->when == m->race)) m.reset();  // kept for a race no longer the last one
    return m;
}

bool win_scr::AreThereAnyUnusedPerformanceParts(int carID) {
    int unlocked = 0;
    for (const GameItem& gi : bp.getListOfUnlockedItems())
        if (gi.autoID == carID && gi.type == "parts") ++unlocked;
    int installed = 0;
    for (const GameItem& gi : bp.getListOfInstalledParts(carID))
        if (gi.type == "parts") ++installed;
    // Only counts are compared: 3 unlocked and 2 installed gives true, 3 and 3 gives false.
    return installed < unlocked;
}

void win_scr::ExitToShowroom() {
    // Both the back key and the SHOWROOM button end here, so a repeated press during loading
    // neither beeps nor asks for a scene.
    if (screens::SceneLoading()) return;
    GameSounds::Beep();
    screens::LoadSceneOnce("SHOWROOM");
}

void win_scr::update() {
    if (costsFor_)
        if (std::optional<std::vector<double>> costs = shiftCostsKept::forRun(*costsFor_)) {
            slip.setCosts(*costs);
            costsFor_.reset();
        }
    if (engine::Input::backKeyDown()) ExitToShowroom();
    if (engine::Input::keyDown(engine::Key::F5) && guiON) SaveReplay();
}

void win_scr::onGUI() {
    if (!guiON) return;
    // The window can change size at any time: the layout follows it.
    scrw = screens::ScreenW();
    scrh = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, scrw, scrh}, background);
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin->custom(6));
        return;
    }
    engine::Style& style = skin->custom(4);
    screens::SetFontSize(style, 0.04f, scrw);

    engine::Gui::label({0.0f, 0.0f, scrw, scrw * 0.15f}, headline_, style);

    const float nextW = scrw * 0.3125f;
    const float nextH = scrw * 0.1171f;
    if (engine::Gui::button({scrw / 2.0f - nextW / 2.0f, scrh / 2.0f - nextH / 2.0f, nextW, nextH},
                            nextRace_, style) &&
        !screens::SceneLoading()) {
        GameSounds::Beep();
        const int r = engine::Random::range(0, 3);
        screens::LoadSceneOnce(r == 0 ? bp.levelCity() : r == 1 ? bp.levelKanal() : bp.levelTunel());
    }
    if (engine::Gui::button({0.0f, scrh - scrw * 0.1171f, scrw * 0.39f, scrw * 0.1171f},
                            showroom_, style))
        ExitToShowroom();
    slip.draw(scrw, scrh);
    online.draw(scrw, scrh, style);
    GUIReplay();
}
