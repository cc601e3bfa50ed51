// A race run again from its tape off screen (rerace): re-races per second on one core, from
// the decoded tape and from its stored bytes, and the checks alone. The tape is the one a
// headless race of the real scene keeps, driven with a change-up in the perfect band.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "race/replay_session.h"
#include "race/rerace.h"
#include "support/race_driver.h"

namespace {

// The tape of one race of `track`, or nothing when the race kept none.
std::optional<ReplayTape> raceTape(const char* track) {
    static const bool registered = (registerGameScripts(), true);
    (void)registered;
    ReplaySession::reset();
    engine::testing::Harness h({.seed = 11});
    if (!h.loadScene(track)) return std::nullopt;
    bench::driveRace(h);
    h.runUntilScene("TROPHEY", 1.0);
    if (!ReplaySession::lastFinished()) return std::nullopt;
    return *ReplaySession::lastFinished();
}

const ReplayTape* tape() {
    static const std::optional<ReplayTape> t = raceTape("CITY");
    return t ? &*t : nullptr;
}

void BM_Rerace(benchmark::State& state) {
    const ReplayTape* t = tape();
    if (!t) return state.SkipWithError("the race kept no tape");
    std::uint32_t steps = 0;
    for (auto _ : state) {
        const RaceResult r = rerace(*t);
        if (!r.ok()) return state.SkipWithError(r.why.c_str());
        steps = r.steps;
        benchmark::DoNotOptimize(r.lineSeconds);
    }
    state.counters["reraces_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["race_steps"] = steps;
}
BENCHMARK(BM_Rerace)->Unit(benchmark::kMicrosecond);

void BM_ReraceFromBytes(benchmark::State& state) {
    const ReplayTape* t = tape();
    if (!t) return state.SkipWithError("the race kept no tape");
    const std::vector<std::uint8_t> bytes = encodeReplay(*t);
    for (auto _ : state) {
        const RaceResult r = rerace(bytes, ReraceRules{.minPressGap = 3});
        if (!r.ok()) return state.SkipWithError(r.why.c_str());
        benchmark::DoNotOptimize(r.lineSeconds);
    }
    state.counters["reraces_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReraceFromBytes)->Unit(benchmark::kMicrosecond);

void BM_CheckTapeOnly(benchmark::State& state) {
    const ReplayTape* t = tape();
    if (!t) return state.SkipWithError("the race kept no tape");
    for (auto _ : state) benchmark::DoNotOptimize(checkTape(*t, {}));
}
BENCHMARK(BM_CheckTapeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
