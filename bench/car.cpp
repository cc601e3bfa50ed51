// The car's fixed step: two race cars per step with the heap allocations counted, and a
// long squeal that lays tyre marks (objects created, cost per step). Runs over the game's
// generated assets in a headless engine with the recording audio back end.
#include <benchmark/benchmark.h>

#include "support/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "car/air_resistance.h"
#include "car/car_engine.h"
#include "car/whole_car.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "race/time_slip.h"

namespace {

// A headless engine with a road to stand on and the two cars of a race.
struct Race {
    engine::testing::Harness harness;
    WholeCar player, rival;

    explicit Race(bool sound) {
        engine::GameObject* road = harness.world().createObject("road");
        road->transform().setLocalPosition({0.0f, -0.5f, 0.0f});
        road->addComponent<engine::Collider>()->size = {20.0f, 1.0f, 20000.0f};

        CarParameters p;
        p.carID = 0;
        p.active = true;
        p.sound = sound;
        p.lights = true;
        p.position = {1.5f, 1.0f, 0.0f};
        player.LoadCar(p);

        CarParameters o;
        o.oponent = true;
        o.carID = 3;
        o.active = true;
        o.sound = sound;
        o.lights = true;
        o.power = 280.0f;
        o.position = {-1.5f, 1.0f, 0.0f};
        rival.LoadCar(o);
    }
    bool built() const { return player.Car && rival.Car; }

    // Both cars cruising in `gear` at `speed`, throttle open.
    void cruise(int gear, float speed) {
        for (WholeCar* c : {&player, &rival}) {
            c->breaksON = false;
            c->gasON = true;
            c->setGear(gear);
            c->speedKMH = speed;
            c->Car->transform().setPosition({c->Car->transform().position().x, 0.0f, 0.0f});
        }
    }
    void step() {
        player.UpdateCarTransform();
        rival.UpdateCarTransform();
    }

    // Launches in first gear again and again until the scene holds `objects` objects, most
    // of them tyre marks.
    void squealUntil(std::size_t objects) {
        cruise(1, 6.0f);
        while (harness.world().objects().size() < objects) {
            step();
            if (player.speedKMH > 40.0f) cruise(1, 6.0f);
        }
    }
};

// Two race cars per fixed step in third gear: no squeal, so no tyre marks; the goal is
// no heap allocation at all.
void BM_UpdateCarTransformTwoCars(benchmark::State& state) {
    Race race(state.range(0) != 0);
    if (!race.built()) {
        state.SkipWithError("car models missing: build the assets target");
        return;
    }
    race.cruise(3, 80.0f);
    for (int i = 0; i < 200; ++i) race.step();  // settle (shift delays, audio record warm)
    long steps = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        race.step();
        ++steps;
        // Keep the cars in a steady cruise instead of running to top speed.
        if (race.player.speedKMH > 140.0f) {
            state.PauseTiming();
            race.cruise(3, 80.0f);
            state.ResumeTiming();
        }
    }
    const long allocations = bench::heapAllocations() - before;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["marks"] = 0;
    for (const auto& o : race.harness.world().objects())
        if (o->name() == "Mark") state.counters["marks"] += 1;
}
BENCHMARK(BM_UpdateCarTransformTwoCars)->ArgName("sound")->Arg(0)->Arg(1);

// The two-car step of a race, the same loop with (timed:1) and without (timed:0) both cars
// timed as the race times them (each step's distance fed to the car's time slip): the
// difference of the two is the timing's cost; the goal is at most 1 % and no allocation.
void BM_TwoCarStepTimed(benchmark::State& state) {
    const bool timed = state.range(0) != 0;
    Race race(false);
    if (!race.built()) {
        state.SkipWithError("car models missing: build the assets target");
        return;
    }
    TimeSlip slips[2];
    auto restart = [&] {
        race.cruise(3, 80.0f);
        for (TimeSlip& s : slips) {
            s.reset(0.0, 400.0);
            s.go();
        }
    };
    restart();
    for (int i = 0; i < 200; ++i) race.step();
    long steps = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        race.player.UpdateCarTransform();
        if (timed) slips[0].advance(race.player.speedTransform);
        race.rival.UpdateCarTransform();
        if (timed) slips[1].advance(race.rival.speedTransform);
        ++steps;
        if (race.player.speedKMH > 140.0f) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(slips[0].figures());
    const long allocations = bench::heapAllocations() - before;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_TwoCarStepTimed)->ArgName("timed")->Arg(0)->Arg(1);

// The timing alone: one step of one car, marks crossed along the way.
void BM_TimeSlipStep(benchmark::State& state) {
    TimeSlip slip;
    slip.reset(0.0, 400.0);
    slip.go();
    double z = 0.0;
    for (auto _ : state) {
        slip.advance(0.9f);
        z += 0.9;
        if (z > 420.0) {  // a new run; rare enough to count with the steps
            slip.reset(0.0, 400.0);
            slip.go();
            z = 0.0;
        }
    }
    benchmark::DoNotOptimize(slip.figures());
}
BENCHMARK(BM_TimeSlipStep);

// The bare drivetrain arithmetic of the same two cruising cars (engine speed, drive torque,
// drag, speed change) with no scene objects: the yardstick for the cost of a whole car step.
void BM_BareDrivetrainTwoCars(benchmark::State& state) {
    struct Bare {
        CarEngine engine;
        AirResistance air;
        float speed = 80.0f;
        float power = 250.0f;
        void step() {
            const float rpm = engine.GetRpmFlywheel(speed, true, 3, 100.0f);
            const float torque = engine.GetTorque(rpm, true, 3);
            speed += (torque * power / 300.0f - air.GetAirResistanceN(speed)) * 0.0044f;
            if (speed > 140.0f) speed = 80.0f;
        }
    } cars[2];
    cars[1].power = 175.0f;
    for (auto _ : state) {
        cars[0].step();
        cars[1].step();
        benchmark::DoNotOptimize(cars[0].speed);
        benchmark::DoNotOptimize(cars[1].speed);
    }
}
BENCHMARK(BM_BareDrivetrainTwoCars);

// A 10 s squeal (500 fixed steps) of both cars launching in first gear from a fresh road.
void BM_Squeal10s(benchmark::State& state) {
    Race race(true);
    if (!race.built()) {
        state.SkipWithError("car models missing: build the assets target");
        return;
    }
    constexpr int kSteps = 500;
    long created = 0, allocations = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& o : race.harness.world().objects())
            if (o->name() == "Mark") race.harness.world().destroy(o.get());
        race.harness.world().endOfFrame();
        race.cruise(1, 6.0f);
        const std::size_t objectsBefore = race.harness.world().objects().size();
        const long allocBefore = bench::heapAllocations();
        state.ResumeTiming();

        for (int i = 0; i < kSteps; ++i) race.step();

        state.PauseTiming();
        allocations += bench::heapAllocations() - allocBefore;
        created += static_cast<long>(race.harness.world().objects().size() - objectsBefore);
        ++rounds;
        state.ResumeTiming();
    }
    state.counters["objects_created"] = static_cast<double>(created) / static_cast<double>(rounds);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(rounds * kSteps);
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(rounds * kSteps),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Squeal10s)->Unit(benchmark::kMillisecond);

// One squealing step of both cars with `marks` tyre marks already on the road: how the
// cost of a step grows as a squeal goes on (the ground ray cast sees every object).
void BM_SquealStepWithMarksLaid(benchmark::State& state) {
    Race race(true);
    if (!race.built()) {
        state.SkipWithError("car models missing: build the assets target");
        return;
    }
    race.squealUntil(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::size_t before = race.harness.world().objects().size();
        race.step();
        state.PauseTiming();
        // Hold the object count steady: this step's marks go again.
        auto& objects = race.harness.world().objects();
        for (std::size_t i = before; i < objects.size(); ++i) race.harness.world().destroy(objects[i].get());
        race.harness.world().endOfFrame();
        if (race.player.speedKMH > 40.0f) race.cruise(1, 6.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SquealStepWithMarksLaid)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000);

// The ground ray cast alone, with `objects` scene objects laid: the part of a squealing
// step that grows with the marks already laid (four casts per step for two cars).
void BM_GroundRayCast(benchmark::State& state) {
    Race race(false);
    if (!race.built()) {
        state.SkipWithError("car models missing: build the assets target");
        return;
    }
    race.squealUntil(static_cast<std::size_t>(state.range(0)));
    const engine::Vec3 wheel = race.player.Car->transform().position() + engine::Vec3(0.0f, 0.5f, 0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(race.harness.world().raycastDown(wheel));
}
BENCHMARK(BM_GroundRayCast)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
