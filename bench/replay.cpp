// A race and its replay, headless: the CPU time per frame of each (a replay must cost no
// more than the race it replays), the size of the race's stored replay, and the heap
// allocations of noting events into a started recording.
#include <benchmark/benchmark.h>

#include <ctime>

#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "race/replay_recorder.h"
#include "race/replay_session.h"
#include "support/alloc_count.h"
#include "support/race_driver.h"

namespace {

// CPU seconds of the race scene's frames from its start to its request for the next scene.
double runScene(engine::testing::Harness& h, long& frames, bool drive) {
    const std::clock_t cpu0 = std::clock();
    frames = bench::driveRace(h, {.press = drive});
    return static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
}

void BM_RaceAndItsReplay(benchmark::State& state) {
    static const bool registered = (registerGameScripts(), true);
    (void)registered;
    double raceCpu = 0, replayCpu = 0;
    long raceFrames = 0, replayFrames = 0;
    std::size_t bytes = 0, marks = 0;
    for (auto _ : state) {
        ReplaySession::reset();
        engine::testing::Harness h({.seed = 11});
        if (!h.loadScene("CITY")) {
            state.SkipWithError("CITY did not load");
            return;
        }
        long f = 0;
        raceCpu += runScene(h, f, true);
        raceFrames += f;
        h.runUntilScene("TROPHEY", 1.0);
        const ReplayTape* tape = ReplaySession::lastFinished();
        if (!tape) {
            state.SkipWithError("the race kept no replay");
            return;
        }
        bytes = encodeReplay(*tape).size();
        marks = tape->marks.size();
        ReplaySession::play(*tape, "TROPHEY");
        if (!h.loadScene("CITY")) return;
        replayCpu += runScene(h, f, false);
        replayFrames += f;
    }
    state.counters["race_us_per_frame"] = 1e6 * raceCpu / static_cast<double>(raceFrames);
    state.counters["replay_us_per_frame"] = 1e6 * replayCpu / static_cast<double>(replayFrames);
    state.counters["replay_to_race"] = (replayCpu / static_cast<double>(replayFrames)) /
                                       (raceCpu / static_cast<double>(raceFrames));
    state.counters["stored_bytes_per_race"] = static_cast<double>(bytes);
    state.counters["events_per_race"] = static_cast<double>(marks);
}
BENCHMARK(BM_RaceAndItsReplay)->Unit(benchmark::kMillisecond)->Iterations(5);

// Noting the events of a race into a recording once it has begun.
void BM_RecordingAllocations(benchmark::State& state) {
    ReplayRecorder r;
    r.begin(ReplayTape{});
    long allocs = 0, notes = 0;
    std::uint32_t step = 0;
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        r.note(ReplayEvent::ShiftUp, ++step);
        allocs += bench::heapAllocations() - before;
        if (++notes % ReplayRecorder::kMaxMarks == 0) r.begin(ReplayTape{});
    }
    state.counters["allocs_per_note"] = static_cast<double>(allocs) / static_cast<double>(notes);
}
BENCHMARK(BM_RecordingAllocations)->Iterations(ReplayRecorder::kMaxMarks - 1);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
