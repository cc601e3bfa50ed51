/*
 * Runs a module's work on its own SQLite tables once the file has been checked against the
 * declared shapes. write() hands the store a callback that locks the set, goes through
 * prepareForWrite() (look(), then make() where tables are missing or wrong) and runs the work
 * inside a savepoint; read() goes through look() alone and creates nothing. look() keeps its
 * verdict in state_ for one store serial, so a failure has to put state_ back to Unknown before
 * the file is examined again. Statement and exec() wrap the SQLite calls underneath.
 */
#include "progress/sql_table.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace sql {

Statement::Statement(sqlite3* db, const std::string& text) {
    // SQLite reports OK with a null statement for text that is empty or only a comment, hence the
    // second test. Only the first statement of the text is compiled.
    ok_ = sqlite3_prepare_v2(db, text.c_str(), -1, &st_, nullptr) == SQLITE_OK && st_;
}
Statement::~Statement() { sqlite3_finalize(st_); }
bool Statement::row() { return ok_ && sqlite3_step(st_) == SQLITE_ROW; }
// A statement that yields a row gives false here, so this suits INSERT, UPDATE and the like, not a
// SELECT.
bool Statement::done() { return ok_ && sqlite3_step(st_) == SQLITE_DONE; }
// Parameters count from 1, columns from 0. A failed bind is not reported; after a failed
// preparation it does nothing, and the step then fails through ok_.
void Statement::bind(int i, std::int64_t v) { sqlite3_bind_int64(st_, i, v); }
void Statement::bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the viewed text may go away before
    // the statement is stepped.
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void Statement::bindBlob(int i, const std::vector<std::uint8_t>& v) {
    sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void Statement::bindFigure(int i, double v) {
    if (std::isnan(v)) sqlite3_bind_null(st_, i);
    else sqlite3_bind_double(st_, i, v);
}
double Statement::figure(int i) const {
    const int t = sqlite3_column_type(st_, i);
    // The type is asked first because SQLite would convert NULL or unreadable text to 0.0, which
    // would pass for a real figure.
    return t == SQLITE_FLOAT || t == SQLITE_INTEGER ? sqlite3_column_double(st_, i) : NAN;
}
std::int64_t Statement::integer(int i) const { return sqlite3_column_int64(st_, i); }
std::string Statement::text(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    // The length is asked after the text, since fetching the text may convert the value and change
    // its size. NULL becomes an empty string.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, i))) : std::string();
}
std::vector<std::uint8_t> Statement::blob(int i) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, i));
    // SQLite gives a null pointer for a zero-length blob too, so NULL and an empty blob both come
    // back as an empty vector.
    return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(st_, i)) : std::vector<std::uint8_t>();
}

bool exec(sqlite3* db, const std::string& text) {
    return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace sql

namespace {

// The SQL texts below spell this name out themselves, so a change here has to be made in them as
// well.
constexpr const char* kVersions = "table_versions";
constexpr const char* kCreateVersions =
    "CREATE TABLE IF NOT EXISTS table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL)";

// Quotes inside the name are not doubled, so table and index names in a description must not
// contain any.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// What the file holds under `name` (names are compared without case, as SQLite does).
struct Entry {
    std::string type, sql;
};
std::optional<Entry> entry(sqlite3* db, const std::string& name) {
    sql::Statement st(db, "SELECT type, sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
    st.bind(1, name);
    if (!st.row()) return std::nullopt;
    return Entry{st.text(0), st.text(1)};
}

std::set<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::set<std::string> out;
    sql::Statement st(db, "SELECT name FROM pragma_table_info(?1)");
    st.bind(1, table);
    while (st.row()) out.insert(st.text(0));
    return out;
}

// The columns a table of this description has, as SQLite reads its definition.
std::set<std::string> expectedColumns(const SqlTable& t) {
    // A throwaway database in memory lets SQLite parse the definition itself. If that fails the
    // set stays empty and matches no existing table.
    sqlite3* mem = nullptr;
    std::set<std::string> out;
    if (sqlite3_open(":memory:", &mem) == SQLITE_OK && sql::exec(mem, "CREATE TABLE t " + t.columns))
        out = columnsOf(mem, "t");
    // sqlite3_open usually leaves a handle even when it fails, so it is closed on both paths.
    sqlite3_close(mem);
    return out;
}

// The first free name for a set-aside copy of `name`.
std::string asideName(sqlite3* db, const std::string& name) {
    std::string aside = name + "_set_aside";
    // With outbox_set_aside and outbox_set_aside_2 both taken, this ends at outbox_set_aside_3.
    for (int n = 2; entry(db, aside); ++n) aside = name + "_set_aside_" + std::to_string(n);
    return aside;
}

// `text` (a CREATE VIEW or CREATE INDEX statement) with the name of what it makes replaced.
std::string renamedDefinition(const std::string& text, const std::string& type, const std::string& to) {
    // The upper-case copy is only searched; the result is cut from the original text. Both have
    // the same length, so positions carry over. For "CREATE VIEW runs AS SELECT 1" the name spans
    // 12 up to 16 and only that part is replaced.
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string kind = type;
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t at = upper.find(kind + " ");
    if (at == std::string::npos) return {};
    at += kind.size();
    auto skipSpace = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    skipSpace();
    if (upper.compare(at, 13, "IF NOT EXISTS") == 0) {
        at += 13;
        skipSpace();
    }
    const std::size_t from = at;
    if (at < text.size() && (text[at] == '"' || text[at] == '`' || text[at] == '[')) {
        const char close = text[at] == '[' ? ']' : text[at];
        // A doubled quote stands for one quote within the name and is stepped over as a pair; a
        // closing square bracket has no such escape, so the first one ends the name.
        for (++at; at < text.size(); ++at)
            if (text[at] == close && (at + 1 >= text.size() || text[at + 1] != close || close == ']')) break;
            else if (text[at] == close) ++at;  // a doubled quote inside the name
        ++at;
    } else {
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' ||
                                    text[at] == '$' || static_cast<unsigned char>(text[at]) >= 0x80))
            ++at;
    }
    // An unclosed quoted name leaves the position one past the end, where substr would throw; no
    // name at all leaves it where it started.
    if (at == from || at > text.size()) return {};
    return text.substr(0, from) + quoted(to) + text.substr(at);
}

// Keeps what lies under the table's name (a table of another shape, a view, an index) under
// the first free set-aside name, so the table can be made afresh.
bool setAside(sqlite3* db, const std::string& set, const SqlTable& t, const Entry& e) {
    const std::string aside = asideName(db, t.name);
    bool ok;
    if (e.type == "table") {
        // The set's own indexes would go along with the old table and keep their names.
        for (const SqlIndex& i : t.indexes) sql::exec(db, "DROP INDEX IF EXISTS " + quoted(i.name));
        // Views naming the old table must not stop its rename.
        sql::exec(db, "PRAGMA legacy_alter_table = ON");
        ok = sql::exec(db, "ALTER TABLE " + quoted(t.name) + " RENAME TO " + quoted(aside));
        sql::exec(db, "PRAGMA legacy_alter_table = OFF");
    } else {
        // A view or an index holds no rows of its own: its definition is kept under the new name.
        const std::string again = renamedDefinition(e.sql, e.type, aside);
        // The renamed copy is made before the original is dropped, and a failed copy stops the
        // drop.
        ok = (again.empty() || sql::exec(db, again)) &&
             sql::exec(db, "DROP " + std::string(e.type == "view" ? "VIEW " : e.type == "index" ? "INDEX " : "TRIGGER ") +
                               quoted(t.name));
    }
    if (!ok) {
        engine::Log::error(set + ": " + e.type + " " + t.name + " is not this game's and could not be set aside: " +
                           sqlite3_errmsg(db));
        return false;
    }
    engine::Log::warning(set + ": " + (e.type == "table" ? "table " + t.name + " is not of this game's shape"
                                                         : "a " + e.type + " holds the table name " + t.name) +
                         "; set aside as " + aside + " and made afresh");
    return true;
}

}  // namespace

TableSet::TableSet(std::string name, int version, std::vector<SqlTable> tables, std::string legacyVersion)
    : name_(std::move(name)), version_(version), tables_(std::move(tables)), legacyVersion_(std::move(legacyVersion)) {}

void TableSet::declare() const {
    // Known to the store by name, never made by it: the first write makes them.
    engine::PrefStore::declareTable(kVersions, "SELECT 1");
    for (const SqlTable& t : tables_) {
        engine::PrefStore::declareTable(t.name, "SELECT 1");
        // The pattern covers the numbered names asideName() can produce.
        engine::PrefStore::declareTable(t.name + "_set_aside*", "SELECT 1");
    }
}

TableSet::State TableSet::look(sqlite3* db, std::uint64_t serial) const {
    if (serial_ == serial && state_ != State::Unknown) return state_;
    // Reset only for another store, so a second look at the same one does not repeat the
    // newer-version warning.
    if (serial_ != serial) toldNewer_ = false;
    serial_ = serial;
    recorded_ = false;
    std::int64_t version = 0;
    if (const auto e = entry(db, kVersions); e && e->type == "table") {
        sql::Statement st(db, "SELECT version FROM table_versions WHERE name = ?1");
        st.bind(1, name_);
        if (st.row()) {
            version = st.integer(0);
            recorded_ = true;
        }
    }
    // With neither a row nor an answer from the older query, the version stays 0 and the shape of
    // the tables decides.
    if (!recorded_ && !legacyVersion_.empty()) {
        sql::Statement st(db, legacyVersion_);
        if (st.row()) version = st.integer(0);
    }
    // Decided before any shape is compared: a newer game's tables may rightly have other columns
    // and must not count as misfits, which a write would set aside.
    if (version > version_) return state_ = State::Newer;
    int absent = 0, fit = 0;
    for (const SqlTable& t : tables_) {
        const auto e = entry(db, t.name);
        if (!e) ++absent;
        else if (e->type == "table" && columnsOf(db, t.name) == expectedColumns(t)) ++fit;
    }
    if (absent == static_cast<int>(tables_.size())) return state_ = State::Absent;
    // One table fitting and one missing out of two is neither Absent nor Ready but Misfit; make()
    // then keeps the first and adds the second.
    return state_ = fit == static_cast<int>(tables_.size()) ? State::Ready : State::Misfit;
}

bool TableSet::make(sqlite3* db) const {
    for (const SqlTable& t : tables_) {
        if (const auto e = entry(db, t.name);
            e && (e->type != "table" || columnsOf(db, t.name) != expectedColumns(t)) && !setAside(db, name_, t, *e))
            return false;
        if (!sql::exec(db, "CREATE TABLE IF NOT EXISTS " + quoted(t.name) + " " + t.columns)) return false;
        // Indexes are also ensured on a table that already fitted, so a missing one returns
        // whenever make() runs.
        for (const SqlIndex& i : t.indexes)
            if (!sql::exec(db, "CREATE INDEX IF NOT EXISTS " + quoted(i.name) + " ON " + quoted(t.name) + " " + i.columns))
                return false;
    }
    return true;
}

bool TableSet::prepareForWrite(sqlite3* db, std::uint64_t serial) const {
    const State s = look(db, serial);
    if (s == State::Newer) {
        if (!toldNewer_)
            engine::Log::warning(name_ + ": the stored tables are a newer version's; they are read but never written");
        toldNewer_ = true;
        return false;
    }
    if (s != State::Ready && !make(db)) return false;
    if (!recorded_) {
        if (!sql::exec(db, kCreateVersions)) return false;
        sql::Statement rec(db, "INSERT OR REPLACE INTO table_versions (name, version) VALUES (?1, ?2)");
        rec.bind(1, name_);
        rec.bind(2, static_cast<std::int64_t>(version_));
        if (!rec.done()) return false;
    }
    // Until this write commits; if it is undone, the next call finds out again.
    state_ = State::Ready;
    recorded_ = true;
    return true;
}

TableSet::Written TableSet::write(std::function<bool(sqlite3*)> work) const {
    engine::PrefStore* store = engine::Prefs::store();
    // Remembered now, because a held write may run later and look() compares this serial with the
    // one it last saw.
    const std::uint64_t serial = store->serial();
    using TW = engine::PrefStore::TableWrite;
    // The work is moved into the callback and the set is captured by pointer, so the TableSet must
    // outlive any held write.
    const TW r = store->writeOrHold([this, serial, work = std::move(work)](sqlite3* db) {
        std::lock_guard lock(mutex_);
        if (!prepareForWrite(db, serial)) return false;
        // Opened after the tables are prepared, so rolling back to it undoes the work but not the
        // tables just made.
        if (!sql::exec(db, "SAVEPOINT table_set")) return false;
        bool ok = work(db);
        // The mask reduces an extended code to its primary one, 257 to 1 for example. A lock or a
        // full disk has another primary code and is not retried here.
        if (!ok && (sqlite3_errcode(db) & 0xff) == SQLITE_ERROR) {
            // A table changed under the game (another program dropped or altered it): look again, once.
            sql::exec(db, "ROLLBACK TO table_set");
            state_ = State::Unknown;
            // The work may run twice, so it must not use up what it captured. ROLLBACK TO leaves
            // the savepoint open for this second try and the release below.
            ok = prepareForWrite(db, serial) && work(db);
        }
        if (!ok) {
            // Tables made in this write may be undone with it, so a remembered Ready could be
            // false.
            state_ = State::Unknown;
            return false;  // the store undoes it, and sees why (a full disk is held)
        }
        return sql::exec(db, "RELEASE table_set");
    });
    return r == TW::Done ? Written::Done : r == TW::Held ? Written::Held : Written::NotWritten;
}

bool TableSet::read(const std::function<bool(sqlite3*)>& work) const {
    engine::PrefStore* store = engine::Prefs::store();
    const std::uint64_t serial = store->serial();
    return store->readDatabase([&](sqlite3* db) {
        std::lock_guard lock(mutex_);
        const State s = look(db, serial);
        // Absent or misfitting tables end the read before the work runs.
        if (s != State::Ready && s != State::Newer) return false;
        if (work(db)) return true;
        state_ = State::Unknown;  // the next call looks at the file again
        return false;
    });
}
