// Engine input/output paths: one GUI pass of 50 buttons (time and heap allocations per pass),
// preference store reads and committed writes.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/prefs/pref_store.h"

// Every heap allocation of the process passes through here, so a pass can be counted.

using namespace engine;

namespace {

// A screen of 50 buttons in a grid, with texts long enough to live on the heap.
struct FiftyButtons {
    Style style;
    std::vector<std::string> texts;
    FiftyButtons() {
        for (int i = 0; i < 50; ++i) texts.push_back("Button number " + std::to_string(i) + " of the menu");
    }
    int draw() {
        int pressed = 0;
        for (int i = 0; i < 50; ++i) {
            Rect r{20.0f + static_cast<float>(i % 5) * 200.0f, 20.0f + static_cast<float>(i / 5) * 60.0f, 180, 50};
            style.fontSize = 14 + i % 3;
            pressed += Gui::button(r, texts[static_cast<std::size_t>(i)], style);
        }
        return pressed;
    }
};

void guiPass(benchmark::State& state, GuiEventType type) {
    FiftyButtons screen;
    GuiEvent e{type, {333, 222}};
    for (int i = 0; i < 10; ++i) {  // warm-up: records and their texts reach their size
        Gui::beginPass(e);
        screen.draw();
        Gui::endPass();
        Gui::beginPass({GuiEventType::Repaint, {}});
        screen.draw();
        Gui::endPass();
    }
    long before = bench::heapAllocations();
    for (auto _ : state) {
        Gui::beginPass(e);
        benchmark::DoNotOptimize(screen.draw());
        Gui::endPass();
    }
    long allocs = bench::heapAllocations() - before;
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["records"] = static_cast<double>(Gui::lastPass().size());
}

void BM_GuiPass50Buttons_Repaint(benchmark::State& state) { guiPass(state, GuiEventType::Repaint); }
void BM_GuiPass50Buttons_PointerMove(benchmark::State& state) { guiPass(state, GuiEventType::PointerMove); }
BENCHMARK(BM_GuiPass50Buttons_Repaint);
BENCHMARK(BM_GuiPass50Buttons_PointerMove);

std::string tempStorePath() {
    return (std::filesystem::temp_directory_path() / ("dragrace-bench-" + std::to_string(getpid()) + ".db")).string();
}
void removeStore(const std::string& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(p + suffix, ec);
}

// 10 000 reads of keys that exist, ints and strings mixed.
void BM_StoreRead10000(benchmark::State& state) {
    std::string path = tempStorePath();
    removeStore(path);
    {
        PrefStore store(path);
        for (int i = 0; i < 100; ++i) {
            store.setInt("INT_KEY_" + std::to_string(i), i);
            store.setString("STR_KEY_" + std::to_string(i), "<list><item id=\"" + std::to_string(i) + "\"/></list>");
        }
    }
    PrefStore store(path);
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back((i % 2 ? "INT_KEY_" : "STR_KEY_") + std::to_string(i));
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < 10000; ++i) {
            const std::string& k = keys[static_cast<std::size_t>(i % 100)];
            if (i % 2)
                sum += store.getInt(k, -1);
            else
                sum += static_cast<long>(store.getString(k).size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    removeStore(path);
}
BENCHMARK(BM_StoreRead10000)->Unit(benchmark::kMillisecond);

// 1 000 sets, each committed (and synced) before it returns.
void BM_StoreWrite1000(benchmark::State& state) {
    std::string path = tempStorePath();
    removeStore(path);
    PrefStore store(path);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) store.setInt("KEY_" + std::to_string(i % 50), n++);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    removeStore(path);
}
BENCHMARK(BM_StoreWrite1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
