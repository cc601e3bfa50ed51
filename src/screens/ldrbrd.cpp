#include "screens/ldrbrd.h"

#include <algorithm>

#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/scene/world.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

ldrbrd::ldrbrd()
    : imena{"Tomo Rakar",   "Vera Lisac",   "Bruno Petak",  "Mila Osor",    "Goran Zvecar",
            "Nina Bralo",   "Rok Tenzer",   "Iva Kamenar",  "Dino Sarak",   "Lara Medvid",
            "Filip Orsan",  "Sara Vukmir",  "Ante Lovrek",  "Ema Dunjic",   "Luka Plesar",
            "Tea Grubac",   "Marin Sestan"} {}

void ldrbrd::start() {
    fps_on = engine::Prefs::getInt("FPS_ON", 0) == 1;
    // A frame-rate cap of 30 when wanted, else the platform's own rate.
    engine::Application::setTargetFrameRate(engine::Prefs::getInt("TARGET_FR", 1) != 0 ? 30 : -1);

    player = engine::Prefs::getString("PLAYER_NAME", "Player");
    // Places outside 1..16 leave the player off the ladder (or place 1 empty below 1); the
    // clamp only keeps the subtraction from overflowing on a damaged store.
    const int position = std::clamp(engine::Prefs::getInt("PLAYER_POSITION", 16), -1, kPlaces + 1);
    plyLvl = position - 1;

    skin = screens::LoadSkin(kSkinPath);
    facaPla = screens::LoadTexture(kPlayerFace);
    facaTemp = engine::Resources::loadAll<engine::Texture>(kFacesFolder);
    BuildLadder();
    facaTemp.clear();
}

void ldrbrd::BuildLadder() {
    int n = static_cast<int>(facaTemp.size());
    if (n != kPlaces)
        engine::Log::warning("ldrbrd: the face folder holds " + std::to_string(n) +
                             " pictures, the ladder has " + std::to_string(kPlaces) + " places");
    // More faces than places would run past the ladder: the extra ones are not shown.
    n = std::min(n, kPlaces);

    imena2.fill(std::string());
    faca.fill(nullptr);
    for (int k = 0; k < n; ++k) {
        if (k < plyLvl) {
            imena2[k] = imena[k];
            faca[k] = facaTemp[k];
        } else if (k == plyLvl) {
            if (k < n - 1) {
                imena2[k + 1] = imena[k];
                faca[k + 1] = facaTemp[k];
            }
            imena2[k] = player;
            faca[k] = facaPla;
        } else {
            imena2[k + 1] = imena[k];
            if (k < n - 1) faca[k + 1] = facaTemp[k];
        }
    }
    for (int p = 1; p <= kPlaces; ++p) placeText_[p - 1] = std::to_string(p) + ". " + imena2[p - 1];
}

void ldrbrd::onGUI() {
    MyGUI::Scale();
    // The ladder's own skin is the current one, so BACK and the frame-rate text take its
    // default button and label styles.
    engine::Gui::setSkin(skin);
    engine::Style& nameStyle = skin->custom(0);
    for (int p = 1; p <= kPlaces; ++p) {
        const int k = p - 1;
        const float y = 20.0f + 70.0f * static_cast<float>((p - 1) % 8);
        const float x = p <= 8 ? 130.0f : 730.0f;
        screens::DrawTexture({x, y, 60.0f, 60.0f}, faca[k]);
        engine::Gui::label({x + 70.0f, y, 200.0f, 60.0f}, placeText_[k], nameStyle);
    }

    if (engine::Gui::button({20.0f, 600.0f, 200.0f, 100.0f}, "BACK", engine::Gui::skin().button))
        screens::LoadSceneOnce(kBackScene);

    if (fps_on) {
        if (fps_i > 20) {
            if (fps_dt > 0.0f) fps_st = std::to_string(static_cast<long>(fps_i / fps_dt)) + " FPS";
            fps_i = 0;
            fps_dt = 0.0f;
        }
        engine::Gui::label({1080.0f, 0.0f, 200.0f, 100.0f}, fps_st, engine::Gui::skin().label);
        fps_i += 1;
        fps_dt += engine::Time::deltaTime();
    }
}

// The back key (Escape, Android's back) does what BACK does.
void ldrbrd::update() {
    if (engine::Input::backKeyDown()) screens::LoadSceneOnce(kBackScene);
}
