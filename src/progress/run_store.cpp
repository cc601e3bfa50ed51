#include "progress/run_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/sql_table.h"

namespace {

// Column order of "runs": the figures of one car are 8 columns from its first.
const TableSet kRuns{
    "runs",
    RunStore::kSchemaVersion,
    {{"runs",
      "(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, car INTEGER NOT NULL, oponent_car INTEGER NOT NULL,"
      " track TEXT NOT NULL, items TEXT NOT NULL, winner TEXT NOT NULL,"
      " p_rt REAL, p_60 REAL, p_330 REAL, p_660 REAL, p_1000 REAL, p_et REAL, p_v660 REAL, p_trap REAL,"
      " o_rt REAL, o_60 REAL, o_330 REAL, o_660 REAL, o_1000 REAL, o_et REAL, o_v660 REAL, o_trap REAL,"
      " shifts TEXT NOT NULL)",
      {{"runs_by_car_track", "(car, track)"}}},
     {"run_totals",
      "(car INTEGER NOT NULL, track TEXT NOT NULL, races INTEGER NOT NULL, wins INTEGER NOT NULL,"
      " PRIMARY KEY (car, track))",
      {}},
     {"runs_meta", "(key TEXT PRIMARY KEY, value INTEGER)", {}}},
    // Before the common record the version was a row of runs_meta.
    "SELECT value FROM runs_meta WHERE key = 'version'"};

constexpr const char* kRunColumns =
    "id, at, car, oponent_car, track, items, winner, p_rt, p_60, p_330, p_660, p_1000, p_et, p_v660, p_trap,"
    " o_rt, o_60, o_330, o_660, o_1000, o_et, o_v660, o_trap, shifts";
// What is read of the shifts: more than kMaxShifts of them ever take (a damaged or planted
// text of millions is cut here, before it is parsed).
constexpr const char* kShiftsRead = "substr(shifts, 1, 1024)";

// A figure as stored: a number, or NULL for one not reached (anything else reads as NaN).
constexpr const char* kNumber = "typeof(%s) IN ('real', 'integer')";

// The pairs the records can hold: a car of the game on one of the three tracks.
constexpr const char* kRealPair = "car BETWEEN 0 AND 10 AND track IN ('CITY', 'CANAL', 'TUNEL')";

using sql::Statement;
using sql::exec;

// Held in a function-local static, so it exists from the first call on, whatever the order in
// which statics are initialised. It is empty until setObserver() fills it, hence the test before
// each call.
std::function<void(bool, std::int64_t)>& observer() {
    static std::function<void(bool, std::int64_t)> o;
    return o;
}

std::string encodeShifts(const std::vector<RunShift>& shifts) {
    std::string out;
    char buf[64];
    for (const RunShift& s : shifts) {
        std::snprintf(buf, sizeof buf, "%s%d>%d@%.1f#%d", out.empty() ? "" : ";", s.from, s.to, static_cast<double>(s.rpm),
                      s.rating);
        out += buf;
    }
    return out;
}

std::vector<RunShift> decodeShifts(const std::string& text) {
    std::vector<RunShift> out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < static_cast<std::size_t>(RunStore::kMaxShifts)) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        RunShift s;
        double rpm = 0.0;
        if (std::sscanf(text.substr(at, end - at).c_str(), "%d>%d@%lf#%d", &s.from, &s.to, &rpm, &s.rating) == 4) {
            s.rpm = static_cast<float>(rpm);
            out.push_back(s);
        }
        at = end + 1;
    }
    return out;
}

// One car takes eight columns from first: reaction, five ETs, then the two speeds. With first = 7
// these are column 7, columns 8 to 12, and columns 13 and 14. bindFigures() must keep the same
// layout.
void readFigures(const Statement& st, int first, CarFigures& f) {
    f.reaction = st.figure(first);
    for (int m = 0; m < CarFigures::kMarks; ++m) f.et[static_cast<std::size_t>(m)] = st.figure(first + 1 + m);
    f.eighthKmh = st.figure(first + 6);
    f.trapKmh = st.figure(first + 7);
}

void bindFigures(Statement& st, int first, const CarFigures& f) {
    st.bindFigure(first, f.reaction);
    for (int m = 0; m < CarFigures::kMarks; ++m) st.bindFigure(first + 1 + m, f.et[static_cast<std::size_t>(m)]);
    st.bindFigure(first + 6, f.eighthKmh);
    st.bindFigure(first + 7, f.trapKmh);
}

std::optional<RunRecord> readRun(sqlite3* db, const std::string& where, std::int64_t a, std::string_view b = {}) {
    std::string columns = kRunColumns;
    columns.replace(columns.rfind("shifts"), 6, kShiftsRead);
    Statement st(db, "SELECT " + columns + " FROM runs WHERE " + where);
    st.bind(1, a);
    st.bind(2, b);  // where the query has it
    if (!st.row()) return std::nullopt;
    RunRecord r;
    r.id = st.integer(0);
    r.when = st.integer(1);
    r.car = static_cast<int>(st.integer(2));
    r.oponentCar = static_cast<int>(st.integer(3));
    r.track = st.text(4);
    r.items = st.text(5);
    r.winner = st.text(6);
    readFigures(st, 7, r.player);
    readFigures(st, 15, r.oponent);
    r.shifts = decodeShifts(st.text(23));
    return r;
}

// Puts a column name into kNumber: "p_et" gives typeof(p_et) IN ('real', 'integer'). Queries for a
// best need this filter because SQLite sorts NULL before numbers and text after them, so either
// could otherwise come out as the lowest or highest value.
std::string number(const char* column) {
    char buf[96];
    std::snprintf(buf, sizeof buf, kNumber, column);
    return buf;
}

// Keeps the latest kMaxRuns runs and every run holding a best of its car and track.
bool prune(sqlite3* db) {
    Statement count(db, "SELECT COUNT(*) FROM runs");
    if (!count.row()) return false;
    // Below the limit nothing can be due for removal, which spares the large query after most
    // races.
    if (count.integer(0) <= RunStore::kMaxRuns) return true;
    // Builds a query giving, for each car and track in g, the id of its best run by one value.
    // Ties go to the lower id, so the earlier run holds the best. A group in which no run has a
    // valid figure gives NULL.
    auto bestOf = [](const std::string& value, const std::string& valid, const char* order) {
        return "SELECT (SELECT r.id FROM runs r WHERE r.car = g.car AND r.track = g.track AND " + valid + " ORDER BY " +
               value + " " + order + ", r.id LIMIT 1) FROM g";
    };
    const std::string et = number("r.p_et"), rt = number("r.p_rt"), t60 = number("r.p_60"), trap = number("r.p_trap");
    // The ids to keep are the newest kMaxRuns together with the holders of four bests: ET,
    // reaction plus ET, 60 ft and trap speed, the last sorted downwards because higher is better.
    // The table can therefore stay above kMaxRuns. The final IS NOT NULL is essential: a single
    // NULL in the list would make NOT IN true for no row, and nothing would be deleted.
    const std::string sql = "WITH g AS (SELECT DISTINCT car, track FROM runs), keep(id) AS (SELECT id FROM (SELECT id FROM "
                            "runs ORDER BY id DESC LIMIT " +
                            std::to_string(RunStore::kMaxRuns) + ") UNION " + bestOf("r.p_et", et, "ASC") + " UNION " +
                            bestOf("r.p_rt + r.p_et", et + " AND " + rt, "ASC") + " UNION " +
                            bestOf("r.p_60", t60, "ASC") + " UNION " + bestOf("r.p_trap", trap, "DESC") +
                            ") DELETE FROM runs WHERE id NOT IN (SELECT id FROM keep WHERE id IS NOT NULL)";
    return exec(db, sql);
}

// The tables are known to the store in every program that links this file.
const bool kDeclared = (RunStore::declareTables(), true);

// The race just finished, as this session stored it (for the store of `serial`): the result
// screen shows it while its write is held by a lock or a full disk, or the store is memory only.
struct LastRun {
    std::uint64_t serial = 0;
    bool known = false;  // this session stored a race or cleared the mark
    std::optional<RunRecord> run;
};
LastRun& lastKept() {
    static LastRun l;
    return l;
}

}  // namespace

void RunStore::declareTables() {
    (void)kDeclared;
    kRuns.declare();
}

// Replaces the previous observer; an empty function turns the notices off.
void RunStore::setObserver(std::function<void(bool, std::int64_t)> o) { observer() = std::move(o); }

std::int64_t RunStore::store(const RunRecord& run) {
    if (observer()) observer()(false, 0);
    LastRun& last = lastKept();
    last = {engine::Prefs::store()->serial(), true, run};
    // The id is known only when the write is made now; a held one is made later.
    auto id = std::make_shared<std::int64_t>(0);
    const TableSet::Written w = kRuns.write([run, id](sqlite3* db) {
        Statement ins(db, std::string("INSERT INTO runs (") + kRunColumns +
                              ") VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                              "?18, ?19, ?20, ?21, ?22, ?23)");
        ins.bind(1, run.when);
        ins.bind(2, static_cast<std::int64_t>(run.car));
        ins.bind(3, static_cast<std::int64_t>(run.oponentCar));
        ins.bind(4, run.track);
        ins.bind(5, run.items);
        ins.bind(6, run.winner);
        bindFigures(ins, 7, run.player);
        bindFigures(ins, 15, run.oponent);
        ins.bind(23, encodeShifts(run.shifts));
        if (!ins.done()) return false;
        *id = sqlite3_last_insert_rowid(db);
        Statement totals(db,
                         "INSERT INTO run_totals (car, track, races, wins) VALUES (?1, ?2, 1, ?3) "
                         "ON CONFLICT (car, track) DO UPDATE SET races = races + 1, wins = wins + excluded.wins");
        totals.bind(1, static_cast<std::int64_t>(run.car));
        totals.bind(2, run.track);
        totals.bind(3, static_cast<std::int64_t>(run.winner == "PLAYER" ? 1 : 0));
        if (!totals.done()) return false;
        // One row per car and track: anything else (another program's rows) goes.
        if (!exec(db, std::string("DELETE FROM run_totals WHERE NOT (") + kRealPair + ")")) return false;
        if (!exec(db, "INSERT OR REPLACE INTO runs_meta (key, value) VALUES ('last_run', " + std::to_string(*id) + ")"))
            return false;
        return prune(db);
    });
    if (w == TableSet::Written::Held) return 0;  // kept in memory, written when the store can
    if (w != TableSet::Written::Done) {
        engine::Log::warning("runs: the finished race was not stored");
        return 0;
    }
    last.run->id = *id;
    if (observer()) engine::Prefs::store()->whenCommitted([i = *id](bool) { observer()(true, i); });
    return *id;
}

void RunStore::clearLastRun() {
    lastKept() = {engine::Prefs::store()->serial(), true, std::nullopt};
    // Written only where there is a mark: a race start never makes the tables.
    bool marked = false;
    kRuns.read([&](sqlite3* db) {
        Statement st(db, "SELECT 1 FROM runs_meta WHERE key = 'last_run'");
        marked = st.row();
        return st.ok();
    });
    if (marked) kRuns.write([](sqlite3* db) { return exec(db, "DELETE FROM runs_meta WHERE key = 'last_run'"); });
}

std::optional<RunRecord> RunStore::lastRun() {
    if (const LastRun& l = lastKept(); l.known && l.serial == engine::Prefs::store()->serial()) return l.run;
    std::optional<RunRecord> out;
    kRuns.read([&](sqlite3* db) {
        Statement last(db, "SELECT value FROM runs_meta WHERE key = 'last_run'");
        if (last.row()) out = readRun(db, "id = ?1", last.integer(0));
        return true;
    });
    return out;
}

std::optional<RunRecord> RunStore::run(std::int64_t id) {
    std::optional<RunRecord> out;
    kRuns.read([&](sqlite3* db) {
        out = readRun(db, "id = ?1", id);
        return true;
    });
    return out;
}

std::optional<RunRecord> RunStore::bestRun(int car, std::string_view track) {
    std::optional<RunRecord> out;
    kRuns.read([&](sqlite3* db) {
        out = readRun(db, "car = ?1 AND track = ?2 AND " + number("p_et") + " ORDER BY p_et, id LIMIT 1", car, track);
        return true;
    });
    return out;
}

namespace {
constexpr const char* kBestsSelect =
    "SELECT t.car, t.track, t.races, t.wins,"
    " (SELECT MIN(p_et) FROM runs r WHERE r.car = t.car AND r.track = t.track AND r.id <> ?1 AND %s),"
    " (SELECT MIN(p_rt + p_et) FROM runs r WHERE r.car = t.car AND r.track = t.track AND r.id <> ?1 AND %s AND %s),"
    " (SELECT MIN(p_60) FROM runs r WHERE r.car = t.car AND r.track = t.track AND r.id <> ?1 AND %s),"
    " (SELECT MAX(p_trap) FROM runs r WHERE r.car = t.car AND r.track = t.track AND r.id <> ?1 AND %s)"
    " FROM run_totals t WHERE t.car BETWEEN 0 AND 10 AND t.track IN ('CITY', 'CANAL', 'TUNEL')";

std::vector<RunBests> queryBests(const std::string& where, std::int64_t excluding, int car, std::string_view track) {
    std::vector<RunBests> out;
    kRuns.read([&](sqlite3* db) {
        char sql[1024];
        std::snprintf(sql, sizeof sql, kBestsSelect, number("p_et").c_str(), number("p_et").c_str(),
                      number("p_rt").c_str(), number("p_60").c_str(), number("p_trap").c_str());
        Statement st(db, std::string(sql) + where + " LIMIT " + std::to_string(RunStore::kMaxPairs));
        st.bind(1, excluding);  // a parameter the query lacks is not bound (SQLITE_RANGE)
        st.bind(2, static_cast<std::int64_t>(car));
        st.bind(3, track);
        while (st.row()) {
            RunBests b;
            b.car = static_cast<int>(st.integer(0));
            b.track = st.text(1);
            b.races = static_cast<int>(st.integer(2));
            b.wins = static_cast<int>(st.integer(3));
            b.et = st.figure(4);
            b.total = st.figure(5);
            b.et60 = st.figure(6);
            b.trapKmh = st.figure(7);
            out.push_back(std::move(b));
        }
        return st.ok();
    });
    return out;
}
}  // namespace

RunBests RunStore::bests(int car, std::string_view track, std::int64_t excluding) {
    std::vector<RunBests> found = queryBests(" AND t.car = ?2 AND t.track = ?3", excluding, car, track);
    if (!found.empty()) return found.front();
    RunBests none;
    none.car = car;
    none.track = std::string(track);
    return none;
}

std::vector<RunBests> RunStore::allBests() {
    // Row ids given by SQLite start at 1, so excluding 0 leaves out no run.
    return queryBests(" ORDER BY t.car, t.track", 0, 0, {});
}

int RunStore::runCount() {
    int n = 0;
    kRuns.read([&](sqlite3* db) {
        Statement st(db, "SELECT COUNT(*) FROM runs");
        if (!st.row()) return false;
        n = static_cast<int>(st.integer(0));
        return true;
    });
    return n;
}
