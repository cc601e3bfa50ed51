#pragma once
// The result screen, scene "TROPHEY", shown after every race. It reads the outcome the race
// left in the store, counts a win and hands out its prize, or tells a losing player what to
// try next; then offers the next race on a random track or the way back to the showroom. The
// first win with the last car records the finished game and goes straight to "gameover".
#include <memory>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "progress/prizes.h"

namespace engine {
class Texture;
}

class win_scr : public engine::Script {
public:
    enum class Winer { player, oponent, canceled, oponent_unused_upgrades, oponent_unused_car };

    std::shared_ptr<engine::Texture> background;
    std::shared_ptr<engine::Skin> skin;
    Database bp;
    Prizes ng;
    Winer winer = Winer::canceled;
    bool guiON = false;
    float scrw = 100.0f;
    float scrh = 100.0f;

    void start() override;
    void update() override;
    void onGUI() override;

    // True when fewer performance parts are installed on the car than are unlocked for it.
    bool AreThereAnyUnusedPerformanceParts(int carID);
    void ExitToShowroom();
};
