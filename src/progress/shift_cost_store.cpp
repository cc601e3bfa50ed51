/*
 * Keeps a run's shift costs as one text row, found again by the run's time, car and track. put
 * encodes the figures, writes the row and prunes old ones in the same write; get reads the row
 * back and decodes it against the run's number of shifts. A missing row and one that does not fit
 * both come back as nothing, so the caller works the costs out again.
 */
#include "progress/shift_cost_store.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/run_store.h"
#include "progress/sql_table.h"

namespace {

const TableSet kCosts{"shift_costs",
                      ShiftCostStore::kSchemaVersion,
                      {{"shift_costs",
                        "(at INTEGER NOT NULL, car INTEGER NOT NULL, track TEXT NOT NULL, costs TEXT NOT NULL,"
                        " PRIMARY KEY (at, car, track))",
                        {}}}};

// A row's text: the figures joined by ';', "-" for none; 17 digits read back the same double.
constexpr std::size_t kMaxText = RunStore::kMaxShifts * 25;
constexpr const char* kNone = "-";

// Must stay below kCosts: the statics of one file are initialised in order, and this one declares
// through kCosts.
const bool kDeclared = (ShiftCostStore::declareTables(), true);

// NaN becomes "-", so {0.5, NaN} gives "0.5;-". An empty list gives an empty text, which decode
// accepts for any count.
std::string encode(const std::vector<double>& seconds) {
    std::string out;
    char buf[32];
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        if (i) out += ';';
        if (std::isnan(seconds[i])) out += kNone;
        else {
            std::snprintf(buf, sizeof buf, "%.17g", seconds[i]);
            out += buf;
        }
    }
    return out;
}

// The figures of a row, or nothing when it is not `count` of them, each none or a number a
// race can give.
std::optional<std::vector<double>> decode(const std::string& text, std::size_t count) {
    std::vector<double> out;
    if (text.empty()) return out;  // kept as having no costs
    std::size_t at = 0;
    while (at <= text.size() && out.size() < count) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view part(text.data() + at, end - at);
        double v = NAN;
        if (part != kNone) {
            const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            // from_chars stops at the first character it cannot use and also takes "inf" and
            // "nan", hence the checks on the end pointer and on finiteness.
            if (ec != std::errc() || ptr != part.data() + part.size() || !std::isfinite(v) ||
                std::abs(v) > ShiftCostStore::kMaxSeconds)
                return std::nullopt;
        }
        out.push_back(v);
        at = end + 1;
    }
    // After the last figure `at` is one past the end: "0.5;-" (5 characters) with count 2 ends at
    // 6. With count 1 it stops at 4, so a figure is left over.
    if (out.size() != count || at <= text.size()) return std::nullopt;  // too few or too many
    return out;
}

}  // namespace

void ShiftCostStore::declareTables() {
    (void)kDeclared;
    kCosts.declare();
}

bool ShiftCostStore::put(const RunRecord& run, const std::vector<double>& seconds) {
    const std::string text = encode(seconds);
    // Captured by value, as a held write runs after this call has returned.
    const TableSet::Written w = kCosts.write([run, text](sqlite3* db) {
        sql::Statement ins(db, "INSERT OR REPLACE INTO shift_costs (at, car, track, costs) VALUES (?1, ?2, ?3, ?4)");
        sql::Statement prune(db,
                             "DELETE FROM shift_costs WHERE rowid NOT IN"
                             " (SELECT rowid FROM shift_costs ORDER BY at DESC, rowid DESC LIMIT ?1)");
        ins.bind(1, run.when);
        ins.bind(2, static_cast<std::int64_t>(run.car));
        ins.bind(3, run.track);
        ins.bind(4, text);
        prune.bind(1, static_cast<std::int64_t>(kKeep));
        if (ins.done() && prune.done()) return true;
        engine::Log::error(std::string("Shift costs: not kept: ") + sqlite3_errmsg(db));
        return false;
    });
    // A held write counts as kept.
    if (w == TableSet::Written::NotWritten) {
        engine::Log::warning("Shift costs: the run's costs were not stored");
        return false;
    }
    return true;
}

std::optional<std::vector<double>> ShiftCostStore::get(const RunRecord& run) {
    std::optional<std::vector<double>> out;
    kCosts.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT length(costs), substr(costs, 1, ?4) FROM shift_costs"
                              " WHERE at = ?1 AND car = ?2 AND track = ?3");
        st.bind(1, run.when);
        st.bind(2, static_cast<std::int64_t>(run.car));
        st.bind(3, run.track);
        st.bind(4, static_cast<std::int64_t>(kMaxText));
        if (!st.row()) return st.ok();
        // The full length is compared because substr may have cut the text inside a number that
        // would still parse. The bound is 16 shifts of 25 characters, 400 in all.
        if (st.integer(0) <= static_cast<std::int64_t>(kMaxText)) out = decode(st.text(1), run.shifts.size());
        if (!out)
            engine::Log::warning("Shift costs: the kept costs of the run at " + std::to_string(run.when) +
                                 " do not fit its shifts; worked out again");
        return true;
    });
    return out;
}
