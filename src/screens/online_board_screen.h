#pragma once
// The online service's world board, scene "ONLINE_BOARD": on the desktop with a service
// configured it is the platform's leaderboard display (LEADERBOARD in the settings menu).
// Each player's best run, fastest first, with a car filter and a track filter that step
// through ALL and each car or track; the board is asked again at each change and shown
// when it comes (the frame never waits for it). BACK and the back key return to the menu.
#include <memory>
#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

namespace engine {
class Texture;
}

class OnlineBoardScreen : public engine::Script {
public:
    static constexpr int kCars = 11;
    static constexpr const char* kTracks[] = {"CITY", "CANAL", "TUNEL"};
    static constexpr int kTrackCount = 3;

    void start() override;
    void update() override;
    void onGUI() override;

    void NextCar();    // all, then each car, then all again
    void NextTrack();
    void Back();
    int car() const { return car_; }  // -1: all
    const std::string& track() const { return track_; }  // empty: all

private:
    void Ask();
    std::shared_ptr<engine::Texture> background_;
    std::shared_ptr<engine::Skin> skin_;
    engine::Style cell_, heading_;
    engine::Vec2 scroll_{0.0f};
    int car_ = -1;
    std::string track_;
};
