#pragma once
// The settings screen, scene "SETTINGS" (and its alias "POSTAVKE"): a scrolling main menu
// (game settings, instructions, leaderboard, switch account, save/load game), the panel of
// four switches stored at once when pressed, and the instructions. BACK goes from a panel to
// the menu and from the menu to the showroom; the back key goes to the showroom from anywhere.
#include <memory>
#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "online/my_leader_board.h"
#include "progress/detail_setting.h"

namespace engine {
class Texture;
}

class POS_SCR : public engine::Script {
public:
    enum class mode { main_menu, game_settings, game_instructions };

    MyLeaderBoard myLeaderBoard;
    engine::Vec2 scrollPosition{0.0f};
    std::shared_ptr<engine::Texture> bck;
    std::shared_ptr<engine::Skin> skin;
    mode mod = mode::main_menu;
    bool gaugekmh = true;
    bool enginesound = true;
    bool beepsound = true;
    bool menumusic = true;
    bool reducedmotion = false;          // no widening view and no speed streaks in the race
    bool smoothedges = false;            // anti-aliased edges in the 3-D view, from the next start
    bool ghost = false;                  // race against the best run's ghost
    DetailSetting::Mode detail = DetailSetting::AUTO;  // AUTO, HIGH or LOW, from the next scene
    engine::Vec2 settingsScroll{0.0f};   // the switches' panel, once its rows pass BACK
    float scrw = 100.0f;
    float scrh = 100.0f;

    void start() override;
    void update() override;
    void onGUI() override;

    void ExitSettings();
    void BackButton();
    void GUIMainMenu();
    void GUIGameSettings();
    void GUIGameInstructions();

private:
    // Starts or stops the music on the persistent "menumusic" object, when there is one.
    void ApplyMenuMusic();
    // The RECORDS button beside LEADERBOARD (scene "RECORDS"), in a smaller copy of the menu's style.
    std::string records_;
    std::string controlsText_;  // the instructions' controls panel, reused from pass to pass
    engine::Style recordsStyle_;
};
