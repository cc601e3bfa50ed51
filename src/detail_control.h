#pragma once
// The DETAIL setting applied to the renderer after every frame: HIGH or LOW as set, or AUTO,
// whose chooser is open in the showroom and during a race's countdown (never during a run)
// and whose choice is stored when it changes. The setting is read again at each scene change
// (leaving the settings menu is one).
#include <chrono>
#include <string>

#include "engine/render/detail_chooser.h"
#include "progress/detail_setting.h"

namespace engine {
class Engine;
}
class MyPlayer;

class DetailControl {
public:
    explicit DetailControl(engine::Renderer& renderer) : detail_(renderer) {}
    void afterFrame(engine::Engine& e);
    // The same with the frame's time given (a benchmark that times its presents itself).
    void frame(engine::Engine& e, double ms);
    int step() const { return detail_.step(); }

private:
    engine::AutoDetail detail_;
    std::string scene_;
    MyPlayer* player_ = nullptr;
    bool applied_ = false;
    DetailSetting::Mode mode_ = DetailSetting::AUTO;
    std::chrono::steady_clock::time_point last_{};
};
