// One GUI repaint pass of every screen outside the race, on the real scenes and assets of
// the headless engine at 1280 x 720, with the heap allocations of a pass counted after
// warm-up. The garage is measured on its menu and with an unlocked item under view, where
// every pass reads and decodes the car's installed list from the store.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "engine/gui/gui.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/database.h"
#include "progress/items.h"
#include "progress/run_store.h"

namespace {

using engine::testing::Harness;

// Boots the game, lets `prepare` fill the store and steer the screen, then times the
// repaint pass alone (the GUI pass the engine runs once per frame even with no input).
void RunPass(benchmark::State& state, const char* scene, const std::function<void(Harness&)>& prepare = {},
             const std::function<void(Harness&)>& steer = {}) {
    static const bool registered = [] {
        registerGameScripts();
        return true;
    }();
    (void)registered;
    Harness h;
    if (prepare) prepare(h);
    if (!h.loadScene(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    h.runFrames(3);
    if (steer) steer(h);
    const engine::GuiEvent repaint{engine::GuiEventType::Repaint, engine::Vec2(0.0f)};
    // Warm-up: the pass record and the screens' strings reach their sizes.
    for (int k = 0; k < 20; ++k) {
        engine::Gui::beginPass(repaint);
        h.world().runGuiPass();
        engine::Gui::endPass();
    }
    long passes = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        engine::Gui::beginPass(repaint);
        h.world().runGuiPass();
        engine::Gui::endPass();
        ++passes;
    }
    const long allocations = bench::heapAllocations() - before;
    state.counters["allocs_per_pass"] = passes ? static_cast<double>(allocations) / static_cast<double>(passes) : 0.0;
    state.counters["controls"] = static_cast<double>(engine::Gui::lastPass().size());
}

void BM_Startup(benchmark::State& state) {
    // The start-up screen would hand over to the showroom: the load is held back.
    RunPass(state, "STARTUP", [](Harness& h) { h.world().framesUntilAsyncSwap = 1 << 30; });
}
void BM_Showroom(benchmark::State& state) { RunPass(state, "SHOWROOM"); }
void BM_ShowroomLockedCar(benchmark::State& state) {
    RunPass(state, "SHOWROOM", [](Harness&) { Database().playerCar(4); });
}
void BM_GarageMenu(benchmark::State& state) { RunPass(state, "TUNE"); }
void BM_GarageUnlockedItemUnderView(benchmark::State& state) {
    // Car 0 with five items installed and the unlocked intercooler under view, not installed:
    // each pass decodes the installed list to decide between TAKE and the check mark.
    RunPass(
        state, "TUNE",
        [](Harness&) {
            Database bp;
            Items it;
            bp.addToListOfUnlockedItems(it.partsPerformance(0, 0));
            for (int k = 1; k < 5; ++k) bp.installAPartInCar(0, it.partsPerformance(0, k));
            bp.installAPartInCar(0, it.decal(0, 3));
        },
        [](Harness& h) {
            h.press("PARTS");
            h.runFrames(1);
            if (!h.findControl("TAKE")) std::abort();
        });
}
void BM_GaragePaint(benchmark::State& state) {
    RunPass(state, "TUNE", {}, [](Harness& h) {
        h.press("PAINT");
        h.runFrames(1);
    });
}
void BM_ResultWin(benchmark::State& state) {
    RunPass(state, "TROPHEY", [](Harness&) { engine::Prefs::setString("WINNER", "PLAYER"); });
}
// A win with the time slip of the race just finished beside the buttons, stars on new bests.
void BM_ResultWinWithSlip(benchmark::State& state) {
    RunPass(state, "TROPHEY", [](Harness&) {
        engine::Prefs::setString("WINNER", "PLAYER");
        RunRecord run;
        run.track = "CITY";
        run.winner = "PLAYER";
        run.player.reaction = 0.22;
        run.player.et = {1.96, 5.10, 8.01, 10.43, 12.97};
        run.player.eighthKmh = 158.7;
        run.player.trapKmh = 184.9;
        run.oponent = run.player;
        run.oponent.et[4] = 13.24;
        run.shifts = {{0, 1, 8400.0f, 1}, {1, 2, 7912.0f, 3}, {2, 3, 7836.0f, 3}, {3, 4, 8105.0f, 3}, {4, 5, 7622.0f, 2}};
        RunRecord slower = run;  // an earlier run, so the stars show
        slower.player.et[4] = 13.5;
        slower.player.trapKmh = 180.0;
        RunStore::store(slower);
        RunStore::store(run);  // the race just finished
    });
}
void BM_ResultLoss(benchmark::State& state) {
    RunPass(state, "TROPHEY", [](Harness&) { engine::Prefs::setString("WINNER", "OPONENT"); });
}
void BM_SettingsMenu(benchmark::State& state) { RunPass(state, "SETTINGS"); }
void BM_SettingsSwitches(benchmark::State& state) {
    RunPass(state, "SETTINGS", {}, [](Harness& h) {
        h.press("SETTINGS");
        h.runFrames(1);
    });
}
void BM_GameOver(benchmark::State& state) { RunPass(state, "gameover"); }
void BM_Ladder(benchmark::State& state) {
    RunPass(state, "LADDER", [](Harness&) { engine::Prefs::setInt("FPS_ON", 1); });
}

BENCHMARK(BM_Startup);
BENCHMARK(BM_Showroom);
BENCHMARK(BM_ShowroomLockedCar);
BENCHMARK(BM_GarageMenu);
BENCHMARK(BM_GarageUnlockedItemUnderView);
BENCHMARK(BM_GaragePaint);
BENCHMARK(BM_ResultWin);
BENCHMARK(BM_ResultWinWithSlip);
BENCHMARK(BM_ResultLoss);
BENCHMARK(BM_SettingsMenu);
BENCHMARK(BM_SettingsSwitches);
BENCHMARK(BM_GameOver);
BENCHMARK(BM_Ladder);

}  // namespace

BENCHMARK_MAIN();
