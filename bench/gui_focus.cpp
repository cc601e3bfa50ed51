// What the keyboard and pad focus costs a GUI repaint pass: each screen measured with no
// focus (touch play), with the focus shown on a button, and with the focus moved by Tab in
// every pass (the candidates gathered, the next button found, its caption kept, the ring
// recorded). Heap allocations per pass are counted after warm-up; the time per pass is
// Google Benchmark's. Captions that do not fit are measured in every case.
//
//   build/release/bench/bench_gui_focus
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"

#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"

namespace {

using engine::testing::Harness;

enum class Focus { None, Shown, MovedEveryPass };

void RunPass(benchmark::State& state, const char* scene, Focus focus) {
    static const bool registered = [] {
        registerGameScripts();
        return true;
    }();
    (void)registered;
    Harness h;
    if (!h.loadScene(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    h.runFrames(120);  // a race is past its countdown, with the gear buttons up
    if (focus != Focus::None) {
        h.pressKey(engine::Key::Tab);
        h.runFrames(2);
    }
    const engine::KeyMask keys = focus == Focus::MovedEveryPass ? engine::keyBit(engine::Key::Tab) : 0;
    const engine::GuiEvent repaint{engine::GuiEventType::Repaint, engine::Vec2(0.0f)};
    auto pass = [&] {
        engine::Gui::setNavigationKeys(keys);
        engine::Gui::beginPass(repaint);
        h.world().runGuiPass();
        engine::Gui::endPass();
    };
    for (int k = 0; k < 40; ++k) pass();  // the record, the candidates and the caption reach their sizes
    long passes = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        pass();
        ++passes;
    }
    const long allocations = bench::heapAllocations() - before;
    state.counters["allocs_per_pass"] = passes ? static_cast<double>(allocations) / static_cast<double>(passes) : 0.0;
    state.counters["focused"] = engine::Gui::focused() ? 1.0 : 0.0;
}

void BM_Pass(benchmark::State& state, const char* scene, Focus focus) { RunPass(state, scene, focus); }

BENCHMARK_CAPTURE(BM_Pass, Showroom_NoFocus, "SHOWROOM", Focus::None);
BENCHMARK_CAPTURE(BM_Pass, Showroom_Focused, "SHOWROOM", Focus::Shown);
BENCHMARK_CAPTURE(BM_Pass, Showroom_TabEveryPass, "SHOWROOM", Focus::MovedEveryPass);
BENCHMARK_CAPTURE(BM_Pass, Settings_NoFocus, "SETTINGS", Focus::None);
BENCHMARK_CAPTURE(BM_Pass, Settings_Focused, "SETTINGS", Focus::Shown);
BENCHMARK_CAPTURE(BM_Pass, Settings_TabEveryPass, "SETTINGS", Focus::MovedEveryPass);
BENCHMARK_CAPTURE(BM_Pass, Garage_NoFocus, "TUNE", Focus::None);
BENCHMARK_CAPTURE(BM_Pass, Garage_TabEveryPass, "TUNE", Focus::MovedEveryPass);
BENCHMARK_CAPTURE(BM_Pass, Race_NoFocus, "CITY", Focus::None);
BENCHMARK_CAPTURE(BM_Pass, Race_TabEveryPass, "CITY", Focus::MovedEveryPass);

}  // namespace

BENCHMARK_MAIN();
