#pragma once
// RIVALS, scene "ONLINE_RIVALS", opened from RECORDS: other players' runs with the player's
// car on a track, just faster and just slower than the player's own best there (the
// service's rivals list), with a track filter; RACE on a row races that run's car, driven by
// its tape, in the opponent's lane. BACK and the back key return to RECORDS.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

namespace engine {
class Texture;
}
namespace online {
struct BoardRun;
}

class OnlineRivalsScreen : public engine::Script {
public:
    void start() override;
    void update() override;
    void onGUI() override;

    void NextTrack();
    void Back();
    // RACE on a row: its tape is fetched, then raced (RivalSession) on its track.
    void Pick(const online::BoardRun& run);
    int car() const { return car_; }
    const std::string& track() const { return track_; }
    int bestMs() const { return bestMs_; }  // the player's best ET there, the list's centre

private:
    void Ask();
    std::shared_ptr<engine::Texture> background_;
    std::shared_ptr<engine::Skin> skin_;
    engine::Vec2 scroll_{0.0f};
    engine::Style plain_;
    int car_ = 0;
    std::string track_ = "CITY";
    int bestMs_ = 0;
    std::int64_t pickedRun_ = 0;
    std::string pickedName_, note_;
};
