/*
 * Passes the stored detail setting on to the renderer. The first call and each scene change read
 * the setting again and restart the measurement; later frames outside loading feed their time to
 * the chooser, whose new choice is stored.
 */
#include "detail_control.h"

#include "engine/core/engine.h"
#include "engine/scene/world.h"
#include "race/my_player.h"

void DetailControl::afterFrame(engine::Engine& e) {
    const auto now = std::chrono::steady_clock::now();
    // On the first call last_ is still the clock's epoch, but frame() returns before using that
    // huge time.
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    frame(e, ms);
}

void DetailControl::frame(engine::Engine& e, double ms) {
    engine::World& world = e.world();
    if (world.activeSceneName() != scene_ || !applied_) {
        scene_ = world.activeSceneName();
        // Null in a scene without this script, which keeps the chooser closed there unless it is
        // SHOWROOM.
        player_ = world.findScript<MyPlayer>();
        const DetailSetting::Mode mode = DetailSetting::Get();
        if (!applied_ || mode != mode_) {
            mode_ = mode;
            if (mode == DetailSetting::AUTO) detail_.setAuto(DetailSetting::GetAutoChoice());
            else detail_.setFixed(mode == DetailSetting::HIGH ? engine::DetailLevel::High : engine::DetailLevel::Low);
            applied_ = true;
        }
        detail_.restart();  // the new scene's loading is not the level's cost
        return;
    }
    if (world.loadInProgress()) return;
    const bool open = scene_ == "SHOWROOM" || (player_ && player_->startedcoorutine);
    if (detail_.frame(ms, open)) DetailSetting::SetAutoChoice(detail_.step());
}
