#pragma once
// The finished races, kept in tables of their own in the preference store's SQLite file
// (never in its key/value rows), through progress/sql_table.h. Every store is one
// transaction (joining an open PrefTransaction); reads make none. Only the race just finished
// is also held in memory, so the result screen shows it while its write waits for a lock or
// for room, or when the store is memory only.
//
//   RunRecord run = ...;                      // built by the race controller at the end
//   std::int64_t id = RunStore::store(run);   // one committed transaction (0: not stored)
//   std::optional<RunRecord> best = RunStore::bestRun(car, "CITY");  // lowest ET there
//   RunBests b = RunStore::bests(car, "CITY");                        // records of one pair
//
// Tables: "runs" (one row per finished race), "run_totals" (races and wins per car and
// track) and "runs_meta" (the race just finished, for the result screen); their schema
// version is the "runs" row of the game's table record. Made by the first stored race, set
// aside when of another shape or kind, never written when a newer game's (sql_table.h).
// - Storage is bounded: after each insert only the latest kMaxRuns runs are kept, plus every
//   run that holds a best of its car and track; run_totals keeps one row per car of the game
//   and track. Reads are bounded the same way (at most kMaxPairs totals, kMaxShifts shifts).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "progress/run_record.h"

class RunStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kMaxRuns = 1000;
    static constexpr int kMaxShifts = 16;     // a race keeps no more upshifts (TimeSlip)
    static constexpr int kMaxPairs = 11 * 3;  // cars times tracks

    // Makes the tables known to the preference store before it opens a file (done by a
    // static initialiser of this file; a program opening the store without linking it can
    // call it itself).
    static void declareTables();

    // Stores a finished race and makes it the race just finished; prunes old runs. One
    // transaction (joining an open PrefTransaction). Returns the row id; 0 when held for
    // later (a lock, a full disk) or not stored (memory-only store, newer tables).
    static std::int64_t store(const RunRecord& run);
    // The race just finished (stored since the last clearLastRun), if any.
    static std::optional<RunRecord> lastRun();
    // A race starts: the result screen shows no old slip for it.
    static void clearLastRun();

    // The player's bests for a car and track, ignoring run `excluding` (0: none).
    static RunBests bests(int car, std::string_view track, std::int64_t excluding = 0);
    // The run with the lowest finish ET for a car and track (the ghost's), if any.
    static std::optional<RunRecord> bestRun(int car, std::string_view track);
    static std::optional<RunRecord> run(std::int64_t id);
    // Every car and track with at least one race, by car then track.
    static std::vector<RunBests> allBests();
    static int runCount();

    // Told when a store starts (id 0) and once it has committed (its id); for the kill test.
    static void setObserver(std::function<void(bool done, std::int64_t id)> observer);
};
