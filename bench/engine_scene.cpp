// One fixed step of the scene world: empty, and with 1 000 objects (each with a transform,
// a mesh renderer and a script that moves it), through the real frame loop of the headless
// engine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_time.h"
#include "engine/resources/mesh_shapes.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"

namespace {
using namespace engine;

class Mover : public Script {
public:
    void fixedUpdate() override { gameObject()->transform().translate({0.0f, 0.0f, 0.01f}); }
};

// The engine wants a sound bank; the benchmark brings an empty one of its own.
struct QuietAssets {
    std::string root;
    QuietAssets() {
        root = (std::filesystem::temp_directory_path() / "dragrace-bench-assets").string();
        std::filesystem::create_directories(root + "/audio");
        std::ofstream(root + "/audio/bank.json") << R"({ "events": [] })";
        std::vector<std::string> roots{root};
        for (const auto& r : Resources::roots()) roots.push_back(r);
        Resources::setRoots(roots);
    }
};

void runFixedSteps(benchmark::State& state, int objects) {
    static QuietAssets assets;
    engine::testing::Harness h;
    auto mesh = makeBoxMesh(Vec3(1.0f));
    for (int i = 0; i < objects; ++i) {
        GameObject* o = h.world().createObject(std::to_string(i));
        o->transform().setLocalPosition({static_cast<float>(i % 32), 0.0f, static_cast<float>(i / 32)});
        o->addComponent<MeshRenderer>()->mesh = mesh;
        o->addComponent<Mover>();
    }
    h.runFrames(2);  // starts the scripts
    for (auto _ : state) {
        // A frame of exactly one fixed step: poll, fixed step, update, sequences, particles,
        // end of frame, the repaint pass and the null renderer.
        h.engine().runFrame(Time::kFixedStep);
    }
    state.counters["objects"] = objects;
}

void BM_FixedStepEmptyScene(benchmark::State& state) { runFixedSteps(state, 0); }
void BM_FixedStep1000Objects(benchmark::State& state) { runFixedSteps(state, 1000); }

// The fixed-update walk alone, without the rest of the frame.
void BM_FixedUpdateWalk1000Objects(benchmark::State& state) {
    static QuietAssets assets;
    engine::testing::Harness h;
    for (int i = 0; i < 1000; ++i) h.world().createObject(std::to_string(i))->addComponent<Mover>();
    h.runFrames(2);
    for (auto _ : state) h.world().runFixedUpdate();
}

}  // namespace

BENCHMARK(BM_FixedStepEmptyScene);
BENCHMARK(BM_FixedStep1000Objects);
BENCHMARK(BM_FixedUpdateWalk1000Objects);
BENCHMARK_MAIN();
