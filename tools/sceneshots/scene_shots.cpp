// Pictures of the game at exact moments, for the documentation: the real renderer on an
// offscreen window, frames of one fixed step each so a moment of the countdown is the same
// frame on every run. Each recipe names a scene, what the player does and when to take a
// picture.
//   scene_shots OUT_DIR [WxH] [RECIPE...]     (no recipe: all of them)
// Writes OUT_DIR/<picture>.png and prints each path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/scene/world.h"
#include "game_scripts.h"
#include "progress/run_store.h"
#include "race/my_player.h"
#include "race/replay_session.h"
#include "screens/pos_scr.h"
#include "screens/win_scr.h"
#include "texts/gui_tekst.h"

namespace {

struct Shot {
    double at;  // seconds after the scene started
    std::string picture;
};

struct Recipe {
    std::string name, scene;
    std::vector<Shot> shots;
    double shiftAt = -1.0;  // one early change into first (a false start)
    bool drive = false;     // change up in the perfect band, as a good driver does
    bool switches = false;  // the settings screen's panel of switches
    // Races to the result screen: the engine speed of each change up while driving, the
    // language, and whether a slower run of the same car and track is stored first (so the
    // slip shows its NEW BEST marks).
    float shiftRpm = 7800.0f;
    int language = 0;
    bool earlierRun = false;
    int racesWon = 0;  // the opponent grows stronger with the races won
};

// A run slower than any a good driver makes with the first car in the city.
RunRecord slowerRun() {
    RunRecord r;
    r.when = 1766500000;
    r.track = "CITY";
    r.winner = "OPONENT";
    r.player.reaction = 0.30;
    r.player.et = {2.3, 5.9, 9.2, 12.0, 15.1};
    r.player.eighthKmh = 130.0;
    r.player.trapKmh = 150.0;
    return r;
}

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {"countdown", "CITY", {{3.2, "race_ready"}, {4.2, "race_set"}, {5.1, "race_go"}}, -1.0, false},
        {"false_start", "CITY", {{5.3, "race_false_start"}}, 4.3, false},
        {"race", "CITY", {{9.0, "race_run_city"}}, -1.0, true},
        {"canal", "CANAL", {{10.0, "race_run_canal"}}, -1.0, true},
        {"fast", "CITY", {{15.5, "race_fast_city"}}, -1.0, true},
        {"tunnel", "TUNEL", {{3.2, "race_ready_tunel"}}, -1.0, false},
        {"showroom", "SHOWROOM", {{1.0, "showroom"}}, -1.0, false},
        {"garage", "TUNE", {{1.0, "garage_menu"}}, -1.0, false},
        {"settings", "SETTINGS", {{0.5, "settings_switches"}}, -1.0, false, true},
        {"slip_win", "CITY", {{30.0, "result_slip_win"}}, -1.0, true, false, 7800.0f, 0, true},
        {"slip_loss", "CITY", {{30.0, "result_slip_loss"}}, -1.0, true, false, 6900.0f, 0, false, 60},
        {"slip_win_hr", "CITY", {{30.0, "result_slip_win_hr"}}, -1.0, true, false, 7800.0f, 1, true},
        {"slip_loss_hr", "CITY", {{30.0, "result_slip_loss_hr"}}, -1.0, true, false, 6900.0f, 1, false, 60},
    };
    return all;
}

// An unpaced window of w x h and a fresh store for one run of shots.
std::unique_ptr<engine::SdlPlatform> openWindow(int w, int h, engine::EngineConfig& config) {
    engine::SdlOptions o;
    o.width = w;
    o.height = h;
    o.pacing = false;
    o.dataFolder = "/tmp";
    std::string error;
    auto platform = engine::SdlPlatform::create(o, error);
    if (!platform) std::fprintf(stderr, "scene_shots: %s\n", error.c_str());
    config.storePath = "/tmp/dragrace-shots-" + std::to_string(::getpid()) + ".db";
    std::remove(config.storePath.c_str());
    return platform;
}

bool run(const Recipe& r, const std::string& out, int w, int h) {
    engine::EngineConfig config;
    auto platform = openWindow(w, h, config);
    if (!platform) return false;
    engine::SdlPlatform* p = platform.get();
    config.firstScene = r.scene;
    config.seed = 7;
    GUITekst::language = r.language;
    engine::Engine game(std::move(platform), std::make_unique<engine::Gles3Renderer>(), engine::makeNullAudioBackend(),
                        config);
    if (r.earlierRun) RunStore::store(slowerRun());
    if (r.racesWon > 0) engine::Prefs::setInt("RACES_WON", r.racesWon);
    const double step = engine::Time::kFixedStep;
    auto frame = [&] {
        game.runFrame(step);
        p->present();
    };
    // The scene's clock starts with its scripts.
    while (game.world().activeSceneName() != r.scene && game.frames() < 500) frame();
    const double t0 = engine::Time::timeExact();
    if (POS_SCR* settings = game.world().findScript<POS_SCR>(); settings && r.switches)
        settings->mod = POS_SCR::mode::game_settings;
    bool shifted = false;
    int lastShift = -100;
    bool ok = true;
    for (const Shot& s : r.shots) {
        while (engine::Time::timeExact() - t0 < s.at - 1e-6) {
            MyPlayer* player = game.world().findScript<MyPlayer>();
            const double t = engine::Time::timeExact() - t0;
            if (player && r.shiftAt >= 0.0 && !shifted && t >= r.shiftAt) {
                player->ShiftUpPressed();
                shifted = true;
            }
            if (player && r.drive && player->playerGUI == PlayerGUI::controls && player->autoCR) {
                WholeCar& car = *player->autoCR;
                const int now = static_cast<int>(game.frames());
                if (car.getGear() < 7 && (car.getGear() == 0 ? t > 4.85 : car.RPM >= r.shiftRpm) && now - lastShift > 15) {
                    player->ShiftUpPressed();
                    lastShift = now;
                }
            }
            frame();
        }
        const std::string path = out + "/" + s.picture + ".png";
        ok &= game.renderer().screenshot(path);
        std::printf("%s\n", path.c_str());
    }
    std::remove(config.storePath.c_str());
    return ok;
}

// The game opened straight into the city with a fixed seed, for the recipes that race.
struct CityGame {
    engine::EngineConfig config;
    engine::SdlPlatform* platform = nullptr;
    std::unique_ptr<engine::Engine> game;

    bool open(int w, int h) {
        auto window = openWindow(w, h, config);
        if (!window) return false;
        platform = window.get();
        config.firstScene = "CITY";
        config.seed = 7;
        game = std::make_unique<engine::Engine>(std::move(window), std::make_unique<engine::Gles3Renderer>(),
                                                engine::makeNullAudioBackend(), config);
        return true;
    }
    void frame() {
        game->runFrame(engine::Time::kFixedStep);
        platform->present();
    }
    // Drives the race scene until `until` seconds (or its end), changing up at `rpm`.
    void drive(float rpm, double until) {
        while (game->world().activeSceneName() != "CITY") frame();
        const double t0 = engine::Time::timeExact();
        int lastShift = -100;
        while (game->world().activeSceneName() == "CITY" && engine::Time::timeExact() - t0 < until) {
            MyPlayer* player = game->world().findScript<MyPlayer>();
            const double t = engine::Time::timeExact() - t0;
            if (player && !player->replaying() && player->playerGUI == PlayerGUI::controls && player->autoCR) {
                WholeCar& car = *player->autoCR;
                const int now = static_cast<int>(game->frames());
                if (car.getGear() < 7 && (car.getGear() == 0 ? t > 4.85 : car.RPM >= rpm) && now - lastShift > 15) {
                    player->ShiftUpPressed();
                    lastShift = now;
                }
            }
            frame();
        }
    }
};

// A good run of the first car in the city, then a slower one with the ghost of the first
// beside it, then the replay of the first: "race_ghost" and "race_replay".
bool runGhostAndReplay(const std::string& out, int w, int h) {
    CityGame city;
    if (!city.open(w, h)) return false;
    engine::Engine& game = *city.game;
    city.drive(7800.0f, 60.0);
    if (!ReplaySession::lastFinished()) return false;
    const ReplayTape best = *ReplaySession::lastFinished();
    bool ok = true;
    engine::Prefs::setInt("GHOST", 1);
    game.world().loadScene("CITY");
    city.drive(7000.0f, 11.0);
    ok &= game.renderer().screenshot(out + "/race_ghost.png");
    std::printf("%s/race_ghost.png\n", out.c_str());
    // On to its result: the line against the best, then SAVE and its notice.
    city.drive(7000.0f, 60.0);
    for (int k = 0; k < 30 && !game.world().findScript<win_scr>(); ++k) city.frame();
    if (win_scr* result = game.world().findScript<win_scr>()) {
        for (int k = 0; k < 5; ++k) city.frame();
        result->SaveReplay();
        for (int k = 0; k < 5; ++k) city.frame();
        ok &= game.renderer().screenshot(out + "/result_ghost_saved.png");
        std::printf("%s/result_ghost_saved.png\n", out.c_str());
        if (const ReplayTape* kept = ReplaySession::lastFinished())
            std::remove((ReplaySession::dataFolder() + "/" + ReplaySession::fileName(*kept)).c_str());
    }
    ReplaySession::play(best, "SHOWROOM");
    game.world().loadScene("CITY");
    city.drive(0.0f, 9.0);
    ok &= game.renderer().screenshot(out + "/race_replay.png");
    std::printf("%s/race_replay.png\n", out.c_str());
    std::remove(city.config.storePath.c_str());
    return ok;
}

// A good run of the first car in the city to its result with the shift costs in
// ("result_costs"), then RECORDS with the last race's costs ("records_last_race").
bool runCostsAndRecords(const std::string& out, int w, int h) {
    CityGame city;
    if (!city.open(w, h)) return false;
    engine::Engine& game = *city.game;
    RunStore::store(slowerRun());
    city.drive(7700.0f, 60.0);
    // The costs come in on a thread of their own: a few frames, a moment apart.
    for (int k = 0; k < 60; ++k) {
        city.frame();
        usleep(5000);
    }
    bool ok = game.renderer().screenshot(out + "/result_costs.png");
    std::printf("%s/result_costs.png\n", out.c_str());
    game.world().loadScene("RECORDS");
    for (int k = 0; k < 10; ++k) city.frame();
    ok &= game.renderer().screenshot(out + "/records_last_race.png");
    std::printf("%s/records_last_race.png\n", out.c_str());
    std::remove(city.config.storePath.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scene_shots OUT_DIR [WxH] [RECIPE...]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerGameScripts();
    const std::string out = argv[1];
    int w = 1280, h = 720, first = 2;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) == 2) first = 3;
    bool ok = true;
    for (const Recipe& r : recipes()) {
        bool wanted = first >= argc;
        for (int i = first; i < argc; ++i) wanted |= r.name == argv[i];
        if (wanted) ok &= run(r, out, w, h);
    }
    bool ghost = first >= argc;
    for (int i = first; i < argc; ++i) ghost |= std::string(argv[i]) == "ghost";
    if (ghost) ok &= runGhostAndReplay(out, w, h);
    bool costs = first >= argc;
    for (int i = first; i < argc; ++i) costs |= std::string(argv[i]) == "costs";
    if (costs) ok &= runCostsAndRecords(out, w, h);
    return ok ? 0 : 1;
}
