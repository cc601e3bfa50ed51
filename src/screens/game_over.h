#pragma once
// The game-over screen, in the scene "gameover" that the result screen opens after the first
// win with the last car: "GAME OVER" and one OK button back to the showroom. Two states:
// showing (title and OK) and leaving (loading label only), entered by OK.
#include <memory>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

namespace engine {
class Texture;
}

class GameOver : public engine::Script {
public:
    static constexpr const char* kBackgroundPath = "gui/gameover/background";
    static constexpr const char* kSkinPath = "gui/gameover/gameoverskin";

    std::shared_ptr<engine::Texture> backgrnd;
    bool loading = false;
    std::shared_ptr<engine::Skin> skin;
    float scrw = 100.0f;
    float scrh = 100.0f;

    void start() override;
    void onGUI() override;
};
