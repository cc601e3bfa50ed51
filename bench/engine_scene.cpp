// One fixed step of the scene world: empty, and with 1 000 objects (each with a transform,
// a mesh renderer and a script that moves it), through the real frame loop of the headless
// engine; and a frame of a race-like scene (a few scripts, a road collider, a camera) with
// thousands of script-less objects laid on the road, the way tyre marks are.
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

// A few scripts that cast the ground ray four times a step among `objects` plain objects:
// the frame should cost the same whatever the count.
class Prober : public Script {
public:
    void fixedUpdate() override {
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(world().raycastDown(Vec3(static_cast<float>(i), 2.0f, 0.0f)));
    }
};

void BM_FrameAmongMarks(benchmark::State& state) {
    static QuietAssets assets;
    engine::testing::Harness h;
    GameObject* road = h.world().createObject("road");
    road->addComponent<Collider>()->size = {20.0f, 1.0f, 2000.0f};
    h.world().createObject("camera")->addComponent<Camera>();
    for (int i = 0; i < 3; ++i) h.world().createObject("driver")->addComponent<Prober>();
    auto mesh = makeBoxMesh(Vec3(0.2f, 0.01f, 0.2f));
    for (long i = 0; i < state.range(0); ++i) {
        GameObject* mark = h.world().createObject("Mark");
        mark->transform().setLocalPosition({0.0f, 0.51f, static_cast<float>(i) * 0.1f});
        mark->addComponent<MeshRenderer>()->mesh = mesh;
    }
    h.runFrames(2);
    for (auto _ : state) h.engine().runFrame(Time::kFixedStep);
    state.counters["objects"] = static_cast<double>(h.world().objects().size());
}

}  // namespace

BENCHMARK(BM_FrameAmongMarks)->ArgName("marks")->Arg(0)->Arg(1000)->Arg(5000)->Arg(20000);
BENCHMARK(BM_FixedStepEmptyScene);
BENCHMARK(BM_FixedStep1000Objects);
BENCHMARK(BM_FixedUpdateWalk1000Objects);
BENCHMARK_MAIN();
