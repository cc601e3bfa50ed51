// Frames of the real renderer on the software rasteriser: the showroom and a race at
// 1280x720, the race with 0 and with 5 000 tyre marks. Run it twice to compare rasteriser
// threads, e.g.
//   LP_NUM_THREADS=15 build/release/bench/bench_platform_render
//   LP_NUM_THREADS=2  build/release/bench/bench_platform_render
// Counters: fps (frames per wall-clock second), median_ms (the median frame, steadier than
// the mean on a shared machine), cpu_ms (process CPU per frame, all threads), draw_calls and
// triangles per frame. The marks lie in two 125 m strips behind the start line,
// in view (pixels to fill) or, for the cost of their number alone, out of view.
// With DRAGRACE_BENCH_PICTURES=DIR each case writes its last frame there as PNG, to compare
// the pictures of two builds.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "game_scripts.h"

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Game {
    engine::SdlPlatform* platform = nullptr;
    std::unique_ptr<engine::Engine> engine;

    explicit Game(const std::string& scene) {
        static bool registered = false;
        if (!registered) registerGameScripts(), registered = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::SdlOptions o;
        o.pacing = false;
        o.dataFolder = "/tmp";
        std::string error;
        auto p = engine::SdlPlatform::create(o, error);
        if (!p) return;
        platform = p.get();
        engine::EngineConfig config;
        config.storePath = "/tmp/dragrace-bench-" + std::to_string(::getpid()) + ".db";
        config.firstScene = scene;
        config.seed = 3;
        engine = std::make_unique<engine::Engine>(std::move(p), std::make_unique<engine::Gles3Renderer>(),
                                                  engine::makeNullAudioBackend(), config);
    }
    void frame() {
        engine->runFrame(1.0 / 60.0);
        platform->present();
    }
};

// Marks laid the way the tyre tracks lay them: one object with a four-vertex quad each,
// all sharing the mark material, in two strips behind the start line.
void layMarks(int count, bool outOfView) {
    auto material = engine::Resources::load<engine::Material>("tracks/tyretrack");
    for (int i = 0; i < count; ++i) {
        // Out of view: the same number of objects far behind the start, beyond the rear-view
        // mirror's far plane (600 m), so neither camera sees them.
        const float x = (i % 2 ? 0.8f : -0.8f), z = (outOfView ? -900.0f : -2.0f) + 0.05f * (i / 2);
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = {{x + 0.2f, 0.01f, z}, {x - 0.2f, 0.01f, z}, {x - 0.2f, 0.01f, z + 0.05f}, {x + 0.2f, 0.01f, z + 0.05f}};
        mesh->uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        mesh->setTriangles({0, 1, 2, 2, 3, 0});
        mesh->recalculateNormals();
        engine::GameObject* mark = engine::createObject("Mark");
        auto* r = mark->addComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->materials = {material};
    }
}

void runScene(benchmark::State& state, const std::string& scene, int marks, bool outOfView = false) {
    Game game(scene);
    if (!game.engine) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    // Past the loading and the start-up of the scene's scripts, then the marks.
    for (int i = 0; i < 90; ++i) game.frame();
    if (marks > 0) layMarks(marks, outOfView);
    for (int i = 0; i < 10; ++i) game.frame();
    long frames = 0, drawCalls = 0, triangles = 0;
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(state.max_iterations));
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        game.frame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const auto s = game.engine->renderer().stats();
        drawCalls += s.drawCalls;
        triangles += s.triangles;
        ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["fps"] = frames / wall;
    std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() / 2), frameMs.end());
    if (!frameMs.empty()) state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["cpu_ms"] = 1000.0 * (cpuSeconds() - cpu0) / frames;
    state.counters["draw_calls"] = static_cast<double>(drawCalls) / frames;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (const char* dir = std::getenv("DRAGRACE_BENCH_PICTURES")) {
        const std::string name = scene + "_marks" + std::to_string(marks) + (outOfView ? "_out_of_view" : "");
        game.engine->renderer().screenshot(std::string(dir) + "/" + name + ".png");
    }
    state.SetLabel(std::string(game.engine->world().activeSceneName()) + " 1280x720, LP_NUM_THREADS=" +
                   (threads ? threads : "default"));
}

void BM_Showroom(benchmark::State& state) { runScene(state, "SHOWROOM", 0); }
// range(0): marks; range(1): 1 to lay them out of view (their count alone, no pixels).
void BM_RaceCity(benchmark::State& state) {
    runScene(state, "CITY", static_cast<int>(state.range(0)), state.range(1) != 0);
}

BENCHMARK(BM_Showroom)->Unit(benchmark::kMillisecond)->Iterations(120)->UseRealTime();
BENCHMARK(BM_RaceCity)->Args({0, 0})->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond)->Iterations(120)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
