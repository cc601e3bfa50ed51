// The progress store's hot operations on a real on-disk store: one installation on a
// tuned car, reading the unlocked items, the colour prize (eight unlocks in a row) and
// storing a finished race.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/pref_store.h"
#include "progress/database.h"
#include "progress/encode_decode.h"
#include "progress/items.h"
#include "progress/prizes.h"
#include "progress/run_store.h"

namespace {

// A fresh store in a temporary folder for the length of one benchmark.
class TempStore {
public:
    TempStore() {
        char tmpl[] = "/tmp/dragrace-bench-progress-XXXXXX";
        dir_ = mkdtemp(tmpl);
        engine::Prefs::open(dir_ + "/store.db");
    }
    ~TempStore() {
        engine::Prefs::close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// Car 0 with 9 installed items: decal, spoiler, colour, the 5 parts and an engine entry.
// Each run installs another colour, which replaces the car's colour, so the list stays at 9.
void BM_InstallAPartInCarWithNineInstalled(benchmark::State& state) {
    TempStore store;
    Database db;
    const Items it;
    db.installAPartInCar(0, it.decal(0, 2));
    db.installAPartInCar(0, it.spoiler(0, 1));
    db.installAPartInCar(0, it.color(0, 3));
    for (int i = 0; i < 5; ++i) db.installAPartInCar(0, it.partsPerformance(0, i));
    db.installAPartInCar(0, it.blower(0, 0));
    const GameItem colours[2] = {it.color(0, 1), it.color(0, 5)};
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(db.installAPartInCar(0, colours[n++ & 1]));
    if (db.getListOfInstalledParts(0).size() != 9) state.SkipWithError("list did not stay at 9");
}
BENCHMARK(BM_InstallAPartInCarWithNineInstalled)->Unit(benchmark::kMicrosecond);

// The 28 unlockable items of car 0 unlocked; one read of the list.
void BM_GetListOfUnlockedItems28(benchmark::State& state) {
    TempStore store;
    Database db;
    for (const GameItem& g : Items().getAllItems(0))
        if (g.type != "engine") db.addToListOfUnlockedItems(g);
    for (auto _ : state) benchmark::DoNotOptimize(db.getListOfUnlockedItems());
    if (db.getListOfUnlockedItems().size() != 28) state.SkipWithError("expected 28 items");
}
BENCHMARK(BM_GetListOfUnlockedItems28)->Unit(benchmark::kMicrosecond);

// Everything of car 0 unlocked but the 8 colours and TYRES, so every draw is a colour and
// the prize unlocks all 8 (the list grows from 19 to 27 items, one write per colour).
void BM_RewardPlayerUnlocksAllEightColours(benchmark::State& state) {
    TempStore store;
    Database db;
    for (const GameItem& g : Items().getAllItems(0))
        if (g.type != "engine" && g.type != "color" && g.itemName != "TYRES")
            db.addToListOfUnlockedItems(g);
    const std::string before = engine::Prefs::getString(Database::LIST_UNLOCKED_ITEMS);
    engine::Random::seed(1);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Prefs::setString(Database::LIST_UNLOCKED_ITEMS, before);
        Prizes p;
        state.ResumeTiming();
        p.rewardPlayer();
        benchmark::DoNotOptimize(p.prizeString);
    }
    if (db.getListOfUnlockedItems().size() != 27) state.SkipWithError("expected 8 colours added");
}
BENCHMARK(BM_RewardPlayerUnlocksAllEightColours)->Unit(benchmark::kMicrosecond);

// The list document alone, without the store: 28 items to text and back.
void BM_EncodeDecode28(benchmark::State& state) {
    std::vector<GameItem> items;
    for (const GameItem& g : Items().getAllItems(0))
        if (g.type != "engine") items.push_back(g);
    std::vector<GameItem> out;
    for (auto _ : state) {
        const std::string text = EncodeDecode::ObjectToString(items);
        EncodeDecode::TryStringToObject(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(EncodeDecode::ObjectToString(items).size());
}
BENCHMARK(BM_EncodeDecode28)->Unit(benchmark::kMicrosecond);

void BM_Encode28(benchmark::State& state) {
    std::vector<GameItem> items;
    for (const GameItem& g : Items().getAllItems(0))
        if (g.type != "engine") items.push_back(g);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeDecode::ObjectToString(items));
}
BENCHMARK(BM_Encode28)->Unit(benchmark::kMicrosecond);

// Storing a finished race on the real on-disk store: the run, its counts, the "race just
// finished" mark and the pruning. The goal is one committed transaction per run: SQLite's
// commit hook counts them on the store's connection.
void BM_StoreRun(benchmark::State& state) {
    TempStore store;
    static long commits = 0;
    commits = 0;
    engine::Prefs::withDatabase([](sqlite3* db) {
        sqlite3_commit_hook(db, [](void*) { return ++commits, 0; }, nullptr);
        return true;
    });
    RunRecord run;
    run.track = "CITY";
    run.winner = "PLAYER";
    run.player.reaction = 0.22;
    run.player.et = {1.96, 5.10, 8.01, 10.43, 12.97};
    run.player.trapKmh = 184.9;
    run.shifts = {{0, 1, 8400.0f, 1}, {1, 2, 7912.0f, 3}, {2, 3, 7836.0f, 3}};
    RunStore::store(run);  // the tables are made with the first run
    commits = 0;
    long runs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunStore::store(run));
        ++runs;
    }
    state.counters["commits_per_run"] = static_cast<double>(commits) / static_cast<double>(runs);
    engine::Prefs::withDatabase([](sqlite3* db) {
        sqlite3_commit_hook(db, nullptr, nullptr);
        return true;
    });
}
BENCHMARK(BM_StoreRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
