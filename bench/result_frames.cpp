// The result screen's first frames with and without its shift costs, in one process on one GL
// ES 3.0 context: a CITY race driven the same way every time (launch at GO, a change up at
// 7 800 rpm) to the result screen, whose first `--frames` frames are timed present to present
// (wall clock). Rounds alternate: with the costs (the race raced again on a thread of its own,
// the figures stored when in) and without (shiftCostsKept::setRacing(false): no thread, no
// write), so the machine's load falls on both alike. Printed: each arm's worst frame (median
// over its rounds), its median frame, and the ratios with / without.
//
//   LP_NUM_THREADS=2 bench_result_frames [--rounds 6] [--frames 90] [--window 1280x720]
// (SDL_VIDEODRIVER=offscreen by default; under Xvfb set SDL_VIDEODRIVER=x11.)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "game_scripts.h"
#include "race/my_player.h"
#include "race/shift_costs_kept.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Arm {
    std::vector<double> worst, middle;  // per round: the worst and the median frame (ms)
    std::vector<int> costsAt;           // per round: the frame the costs were shown (-1: never)
};

// One race driven to the result screen, then `frames` frames of it timed; the frame (from the
// screen's first) in which the costs came is noted.
bool round(engine::Engine& game, engine::SdlPlatform& platform, int frames, Arm& arm) {
    engine::World& world = game.world();
    if (!world.loadScene("CITY")) return false;
    long frame = 0, lastShift = -1000;
    bool inRace = false;
    while (frame++ < 6000) {
        MyPlayer* p = world.findScript<MyPlayer>();
        if (p && p->autoCR && p->playerGUI == PlayerGUI::controls) {
            WholeCar& car = *p->autoCR;
            const bool launch = car.getGear() == 0 && p->racestarted;
            const bool change = car.getGear() >= 1 && car.getGear() < 7 && car.RPM >= 7800.0f && frame - lastShift > 15;
            if (launch || change) {
                lastShift = frame;
                p->ShiftUpPressed();
            }
        }
        game.runFrame(1.0 / 60.0);
        platform.present();
        if (world.activeSceneName() == "CITY") inRace = true;
        else if (inRace) break;
    }
    if (world.activeSceneName() != "TROPHEY") return false;
    std::vector<double> ms;
    int costsAt = -1;
    auto last = Clock::now();
    for (int i = 0; i < frames; ++i) {
        game.runFrame(1.0 / 60.0);
        platform.present();
        const auto now = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (costsAt < 0)
            for (const engine::GuiRecord& r : engine::Gui::lastRepaint())
                if (r.kind == engine::GuiRecord::Kind::Label && r.text.size() > 4 && r.text.compare(r.text.size() - 2, 2, " s") == 0 &&
                    (r.text.rfind("\u2212", 0) == 0 || r.text.rfind("+", 0) == 0) && r.rect.x < 0.5f * platform.screenWidth())
                    costsAt = i;
    }
    arm.worst.push_back(*std::max_element(ms.begin(), ms.end()));
    arm.middle.push_back(median(ms));
    arm.costsAt.push_back(costsAt);
    return true;
}

void print(const char* name, const Arm& a) {
    std::printf("  %-14s worst frame (median of rounds) %7.2f ms  median frame %6.2f ms  worst per round:", name,
                median(a.worst), median(a.middle));
    for (double w : a.worst) std::printf(" %.1f", w);
    std::printf("  costs shown at frame:");
    for (int c : a.costsAt) std::printf(" %d", c);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 6, frames = 90, width = 1280, height = 720;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (a == "--window" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    }
    registerGameScripts();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::SdlOptions o;
    o.pacing = false;
    o.dataFolder = "/tmp";
    o.width = width;
    o.height = height;
    std::string error;
    auto p = engine::SdlPlatform::create(o, error);
    if (!p) {
        std::fprintf(stderr, "result_frames: %s\n", error.c_str());
        return 1;
    }
    engine::SdlPlatform* platform = p.get();
    engine::EngineConfig config;
    config.storePath = "/tmp/dragrace-result-frames-" + std::to_string(::getpid()) + ".db";
    config.firstScene = "SHOWROOM";
    config.seed = 3;
    engine::Engine game(std::move(p), std::make_unique<engine::Gles3Renderer>(), engine::makeNullAudioBackend(), config);
    for (int i = 0; i < 30; ++i) {
        game.runFrame(1.0 / 60.0);
        platform->present();
    }
    Arm with, without;
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool costs = r % 2 == 0;
        shiftCostsKept::setRacing(costs);
        if (!round(game, *platform, frames, costs ? with : without)) {
            std::fprintf(stderr, "result_frames: the race did not reach the result screen\n");
            return 1;
        }
    }
    shiftCostsKept::setRacing(true);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("result screen's first %d frames, %dx%d, LP_NUM_THREADS=%s, %d rounds each, alternating\n", frames, width,
                height, threads ? threads : "default", rounds);
    print("with costs", with);
    print("without costs", without);
    std::printf("  ratio with/without: worst frame %.3f, median frame %.3f\n", median(with.worst) / median(without.worst),
                median(with.middle) / median(without.middle));
    std::remove(config.storePath.c_str());
    return 0;
}
