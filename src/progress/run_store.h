#pragma once
// The finished races, kept in tables of their own in the preference store's SQLite file
// (never in its key/value rows), through PrefStore::withDatabase. Nothing is cached: every
// call reads or writes the file afresh, inside one transaction.
//
//   RunRecord run = ...;                      // built by the race controller at the end
//   std::int64_t id = RunStore::store(run);   // one committed transaction (0: not stored)
//   std::optional<RunRecord> best = RunStore::bestRun(car, "CITY");  // lowest ET there
//   RunBests b = RunStore::bests(car, "CITY");                        // records of one pair
//
// Tables: "runs" (one row per finished race), "run_totals" (races and wins per car and
// track) and "runs_meta" (the schema version of these tables, and the race just finished for
// the result screen). The schema version is kept in "runs_meta" because the file's own
// user_version belongs to the preference store.
// - A store without these tables (an older game's, or one that never saw a finished race)
//   gets them on first use; the preference rows are never touched.
// - A table of another shape is renamed to "<name>_set_aside" (one log line; an older
//   set-aside copy of the same table is dropped) and made afresh.
// - Tables written by a newer version (a higher schema version) are left as they are: runs
//   are then not stored, said once in the log.
// - Storage is bounded: after each insert only the latest kMaxRuns runs are kept, plus every
//   run that holds a best of its car and track.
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

    // Makes the tables known to the preference store before it opens a file (done by a
    // static initialiser of this file; a program opening the store without linking it can
    // call it itself).
    static void declareTables();

    // Stores a finished race and makes it the race just finished; prunes old runs. One
    // transaction (joining an open PrefTransaction). Returns the row id, 0 when not stored
    // (memory-only store, newer tables).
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
