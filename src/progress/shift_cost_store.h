#pragma once
// What each shift of a stored run cost (race/shift_costs.h), kept beside the runs in a table
// of its own ("shift_costs") through progress/sql_table.h, so the result screen, RECORDS and
// a replay's result show the same figures without racing the run again. A row is keyed by
// the run as the records know it (its time, car and track) and holds one figure per upshift
// of the run, the launch first: seconds lost, or none where no press could be moved; a run
// with no costs at all (a shift down) is kept as such. Written once the figures are known,
// held like the run while a lock or a full disk keeps it out. Bounded: the newest kKeep rows
// stay; a row is read only as far as a race's shifts go, and one that does not fit its run
// (damaged, planted, another run's) is passed over with one log line and made again.
#include <optional>
#include <vector>

#include "progress/run_record.h"

class ShiftCostStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kKeep = 1000;
    // No cost can be larger than a race is long (30000 steps of 0.02 s).
    static constexpr double kMaxSeconds = 600.0;

    // Keeps the costs of `run` (one per entry of run.shifts, or none); false when they could
    // not be written (a memory-only store, a newer game's table), with a log line.
    static bool put(const RunRecord& run, const std::vector<double>& seconds);
    // What was kept for `run`, or nothing: never kept, or a row that does not fit the run.
    static std::optional<std::vector<double>> get(const RunRecord& run);

    // Makes the store know the table as the game's own (done when this file is linked).
    static void declareTables();
};
