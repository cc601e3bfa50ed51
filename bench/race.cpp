// A whole headless race, from the scene start to the request for the result screen: wall
// time and how much faster than real time it runs; and the heap allocations of one fixed
// step of both cars and of one pass of the race overlay once the race is warmed up.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include "support/race_driver.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <new>
#include <optional>

#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "race/my_player.h"
#include "race/oponent.h"

namespace {

void registerOnce() {
    static const bool done = [] {
        registerGameScripts();
        return true;
    }();
    (void)done;
}

MyPlayer* player() { return engine::world().findScript<MyPlayer>(); }
Oponent* oponent() { return engine::world().findScript<Oponent>(); }

// Scene start to the moment the race asks for "TROPHEY".
void BM_WholeRace(benchmark::State& state) {
    registerOnce();
    double gameSeconds = 0.0, wallSeconds = 0.0, cpuSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<engine::testing::Harness> h(std::in_place, engine::testing::HarnessOptions{.seed = 11});
        h->store().setInt("ENGINE_SOUND", 1);
        state.ResumeTiming();
        const auto wall0 = std::chrono::steady_clock::now();
        const std::clock_t cpu0 = std::clock();
        if (!h->loadScene("CITY")) {
            state.SkipWithError("CITY did not load");
            return;
        }
        const double t0 = engine::Time::timeExact();
        bench::driveRace(*h);
        const auto wall1 = std::chrono::steady_clock::now();
        cpuSeconds += static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        gameSeconds += engine::Time::timeExact() - t0;
        wallSeconds += std::chrono::duration<double>(wall1 - wall0).count();
        state.PauseTiming();
        if (!h->runUntilScene("TROPHEY", 1.0)) state.SkipWithError("the race did not end in the result screen");
        // The result screen's own work (the shift costs, on a thread of its own) ends with
        // it, out of the race's time.
        h.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_race"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    state.counters["x_real_time_cpu"] = gameSeconds / cpuSeconds;  // steadier on a busy machine
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond);

// Heap allocations of one fixed step of both cars (camera, player's car, opponent's car)
// and of one repaint pass of the overlay, in the middle of a race after a warm-up.
void BM_RaceStepAndHudAllocations(benchmark::State& state) {
    registerOnce();
    engine::testing::Harness h({.seed = 11});
    if (!h.loadScene("CITY")) {
        state.SkipWithError("CITY did not load");
        return;
    }
    bench::driveRace(h, {.maxFrames = 350});  // 7 s: launched, in second gear, overlay up
    MyPlayer* p = player();
    Oponent* o = oponent();
    // Warm-up of the overlay's own buffers and the pass record.
    for (int i = 0; i < 20; ++i) {
        engine::Gui::beginPass(engine::GuiEvent{});
        p->onGUI();
        engine::Gui::endPass();
    }

    long stepAllocs = 0, hudAllocs = 0, steps = 0, passes = 0;
    for (auto _ : state) {
        long before = bench::heapAllocations();
        p->fixedUpdate();
        o->fixedUpdate();
        stepAllocs += bench::heapAllocations() - before;
        ++steps;

        before = bench::heapAllocations();
        engine::Gui::beginPass(engine::GuiEvent{});
        p->onGUI();
        engine::Gui::endPass();
        hudAllocs += bench::heapAllocations() - before;
        ++passes;
    }
    state.counters["allocs_per_fixed_step"] = static_cast<double>(stepAllocs) / static_cast<double>(steps);
    state.counters["allocs_per_hud_pass"] = static_cast<double>(hudAllocs) / static_cast<double>(passes);
    state.counters["gear"] = p->autoCR->getGear();
}
BENCHMARK(BM_RaceStepAndHudAllocations)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
