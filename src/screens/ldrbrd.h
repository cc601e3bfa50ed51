#pragma once
// The rival ladder: sixteen places of fictional rivals with their faces, and the player at
// the place kept under "PLAYER_POSITION" (16 when nothing is stored). BACK and the back key
// open the settings; a frame-rate read-out shows in the top right when "FPS_ON" is 1. The ladder is
// built once when the scene starts and the screen writes nothing to the store.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

namespace engine {
class Texture;
}

class ldrbrd : public engine::Script {
public:
    static constexpr int kPlaces = 16;
    static constexpr const char* kSkinPath = "gui/ladder/ladderskin";
    static constexpr const char* kFacesFolder = "face";
    static constexpr const char* kPlayerFace = "facep/player";
    static constexpr const char* kBackScene = "POSTAVKE";

    ldrbrd();

    std::shared_ptr<engine::Skin> skin;
    std::array<std::string, 17> imena;   // the rivals, in ladder order
    std::array<std::string, 17> imena2;  // the ladder as shown, the player inserted
    int plyLvl = 15;                     // the player's place, from 0
    std::string player = "Player";
    std::array<std::shared_ptr<engine::Texture>, kPlaces> faca;  // face at each place
    std::vector<std::shared_ptr<engine::Texture>> facaTemp;      // rival faces as loaded
    std::shared_ptr<engine::Texture> facaPla;                    // the player's face
    int fps_i = 0;
    float fps_dt = 0.0f;
    std::string fps_st = "Wait for FPS";
    bool fps_on = false;

    void start() override;
    void update() override;
    void onGUI() override;

    // Fills imena2 and faca from imena, facaTemp, facaPla, player and plyLvl.
    void BuildLadder();
    // The label text of place p (1..16), as drawn.
    const std::string& PlaceText(int p) const { return placeText_[p - 1]; }

private:
    std::array<std::string, kPlaces> placeText_;  // "p. name", made once with the ladder
};
