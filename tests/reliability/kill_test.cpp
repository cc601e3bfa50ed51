// Kill test: the game, headless, plays races and garage visits driven by the scripted player
// (reliability_kill_child) while this parent SIGKILLs it at random moments. After each kill
// the game's store is opened again, as the next start does: it must open without being set
// aside, SQLite's integrity_check must say "ok", and every key must hold the value of its
// last acknowledged write (or of a write that had started after it and was cut off). Every
// stored race must be whole: each acknowledged run is there, at most the one cut off besides,
// and the counts and the race-just-finished mark agree with the rows. The writes of one
// transaction (a prize, a TAKE, the end of a race) are all there or none of them. Before
// that restart, a copy of the store as the kill left it (main file and -wal, no index) is
// opened read-only, as a player without write access would: it must read every value the
// restart reads. Every won race is rewarded exactly once: the wins counted (RACES_WON) and
// the win still due its reward make the number of wins claimed at the line, whatever moment
// the kill came at. With --end-ms, every other round is killed at a random moment of a race's
// end instead (0 to that many ms after a win is claimed: before its run is stored, between
// it and the result screen's reward, after it).
//   reliability_kill_test --child PATH [--rounds 1000] [--seed 1] [--max-ms 1500] [--end-ms 400]
// Prints one summary line; exits 1 on the first broken promise.
#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/race_reward.h"
#include "progress/replay_store.h"
#include "progress/run_store.h"
#include "progress/shift_cost_store.h"
#include "reliability/write_log.h"
#include "support/child_report.h"

namespace {

namespace fs = std::filesystem;

// A key's content: absent, or a typed value.
struct Content {
    char kind = 'd';  // 'd' absent, 'i' integer, 's' text
    std::string value;
    bool operator<(const Content& o) const { return kind != o.kind ? kind < o.kind : value < o.value; }
    bool operator==(const Content& o) const { return kind == o.kind && value == o.value; }
};

std::string show(const Content& c) {
    if (c.kind == 'd') return "<absent>";
    std::string v = c.value.size() > 60 ? c.value.substr(0, 60) + "..." : c.value;
    return std::string(1, c.kind) + ":" + reliability::escape(v);
}

struct Options {
    std::string child;
    int rounds = 1000;
    unsigned seed = 1;
    int maxMs = 1500;
    int endMs = -1;  // none: every kill at a random moment
};

// What the store may hold for each key: the last acknowledged value, plus the values of
// writes that started after it (they may or may not have reached the file).
using Allowed = std::map<std::string, std::set<Content>>;

struct RoundLog {
    int started = 0;
    int acknowledged = 0;
    std::set<long long> runsDone;  // row ids of runs whose store was acknowledged
    int runsStarted = 0;
    std::map<std::string, Content> lastDone;
    std::map<std::string, std::vector<Content>> pendingAfter;
    std::map<unsigned, std::map<std::string, Content>> groupWrites;  // each group's last write per key
    std::set<unsigned> groupsDone;
    int winsStarted = 0, winsDone = 0;
    // How far the last claimed win had gone when the kill came: 0 none claimed, 1 claimed,
    // 2 its run stored, 3 its reward counted.
    int endStage = 0;
};

void parseLine(const std::string& line, RoundLog& log) {
    // S|D \t kind \t group \t key \t value
    const std::size_t a = line.find('\t'), g = line.find('\t', a + 1), b = line.find('\t', g + 1),
                      c = line.find('\t', b + 1);
    if (a != 1 || g == std::string::npos || b == std::string::npos || c == std::string::npos) return;
    const char stage = line[0];
    if (line[a + 1] == 'r') {  // a stored run
        if (stage == 'S') ++log.runsStarted;
        else log.runsDone.insert(std::atoll(line.c_str() + c + 1));
        if (stage == 'D' && log.endStage == 1) log.endStage = 2;
        return;
    }
    if (line[a + 1] == 'w') {  // a claimed win
        if (stage == 'S') ++log.winsStarted;
        else ++log.winsDone, log.endStage = 1;
        return;
    }
    Content content{line[a + 1], reliability::unescape(line.substr(c + 1))};
    if (content.kind == 'd') content.value.clear();
    const auto group = static_cast<unsigned>(std::strtoul(line.substr(g + 1, b - g - 1).c_str(), nullptr, 10));
    const std::string key = reliability::unescape(line.substr(b + 1, c - b - 1));
    if (stage == 'S') {
        ++log.started;
        log.pendingAfter[key].push_back(content);
        if (group) log.groupWrites[group][key] = content;
    } else if (stage == 'D') {
        if (group) log.groupsDone.insert(group);
        ++log.acknowledged;
        log.lastDone[key] = content;
        log.pendingAfter[key].clear();
        if (key == "RACES_WON" && log.endStage >= 1) log.endStage = 3;
    }
}

// Runs one child for a random time, kills it, and collects what it told.
// With `afterWinMs` >= 0 the kill comes that long after the first win claimed in the round
// (or after a minute without one).
bool runRound(const Options& o, const std::string& store, const std::string& tmp, unsigned childSeed, int delayMs,
              int afterWinMs, RoundLog& log) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        if (fds[1] != 3) close(fds[1]);
        setenv("TMPDIR", tmp.c_str(), 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);  // the game's log echo
        const std::string seed = std::to_string(childSeed);
        execl(o.child.c_str(), o.child.c_str(), store.c_str(), seed.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string buffer;
    auto drain = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char chunk[65536];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0) return false;  // end of the child's output
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = buffer.find('\n')) != std::string::npos) {
            parseLine(buffer.substr(0, nl), log);
            buffer.erase(0, nl + 1);
        }
        return true;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    if (afterWinMs >= 0) {
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (log.winsStarted == 0 && std::chrono::steady_clock::now() < deadline)
            if (!drain(50)) break;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterWinMs);
    }
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!drain(static_cast<int>(std::max<long>(1, left.count())))) break;
    }
    kill(pid, SIGKILL);
    // Whatever the child wrote before it died is still in the pipe; a line cut off by the
    // kill was never acknowledged and is dropped.
    while (drain(1000)) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        std::fprintf(stderr, "kill test: the child exited by itself with status %d\n", WEXITSTATUS(status));
        return false;
    }
    return true;
}

// Every row of the store, read with a plain SQLite connection, and its integrity check.
bool readStore(const std::string& path, std::map<std::string, Content>& rows, std::string& check) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        check = "cannot open";
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* v = sqlite3_column_text(st, 2);
            rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                Content{sqlite3_column_int(st, 1) == 0 ? 'i' : 's', v ? reinterpret_cast<const char*>(v) : ""};
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return true;
}

// The stored runs after a kill: every acknowledged run present, at most one more (a store
// cut off after its commit and before it was told), and the rows, counts and the race-just-
// finished mark from the same transactions. Returns an empty string when all holds.
std::string checkRuns(const std::string& path, const std::set<long long>& acknowledged, bool oneMayBeExtra) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    auto scalar = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    };
    std::set<long long> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM runs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) rows.insert(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    // No tables yet before the first race is stored.
    const long long races = std::max(0LL, scalar("SELECT COALESCE(SUM(races), 0) FROM run_totals"));
    const long long last = scalar("SELECT value FROM runs_meta WHERE key = 'last_run'");
    sqlite3_close(db);

    std::string why;
    char buf[160];
    // Old runs are pruned past the bound; the latest acknowledged ones are always kept (but
    // one: a run committed and cut off before it was told pushes the oldest out).
    std::size_t latest = 0;
    const std::size_t kept = RunStore::kMaxRuns - (oneMayBeExtra ? 1 : 0);
    for (auto it = acknowledged.rbegin(); it != acknowledged.rend() && latest < kept; ++it, ++latest)
        if (!rows.count(*it)) {
            std::snprintf(buf, sizeof buf, " acknowledged run %lld is missing;", *it);
            why += buf;
        }
    std::size_t extra = 0;
    for (long long id : rows) extra += acknowledged.count(id) == 0;
    if (extra > (oneMayBeExtra ? 1u : 0u)) {
        std::snprintf(buf, sizeof buf, " %zu runs nobody started;", extra);
        why += buf;
    }
    const bool pruned = races > static_cast<long long>(rows.size()) && rows.size() >= RunStore::kMaxRuns;
    if (races != static_cast<long long>(rows.size()) && !pruned) {
        std::snprintf(buf, sizeof buf, " the counts say %lld races for %zu rows;", races, rows.size());
        why += buf;
    }
    if (last != -1 && !rows.count(last)) {
        std::snprintf(buf, sizeof buf, " the race just finished is run %lld, not stored;", last);
        why += buf;
    }
    return why;
}

// The won races in the store: RACES_WON plus the win still due its reward (the winner is
// the player and the mark says not rewarded) must be the `claimed` ones (one more when a claim
// was cut off after its commit). `now` gets what it is.
std::string checkWins(const std::string& path, const std::map<std::string, Content>& rows, long claimed,
                      bool oneMayBeExtra, long& now) {
    sqlite3* db = nullptr;
    long rewarded = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM race_reward WHERE key = 'rewarded'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rewarded = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    const auto won = rows.find("RACES_WON");
    const long counted = won == rows.end() ? 0 : std::atol(won->second.value.c_str());
    const auto winner = rows.find("WINNER");
    const long due = winner != rows.end() && winner->second.value == "PLAYER" && rewarded == 0 ? 1 : 0;
    now = counted + due;
    if (now == claimed || (oneMayBeExtra && now == claimed + 1)) return {};
    return std::to_string(counted) + " counted and " + std::to_string(due) + " due for " + std::to_string(claimed) +
           " claimed" + (oneMayBeExtra ? " (one more cut off)" : "");
}

// A group cut off by the kill: each of its keys holds the group's value or the one before
// it, and never some of each. Keys whose value the group did not change say nothing.
bool groupWhole(const RoundLog& log, const Allowed& before, const std::map<std::string, Content>& rows,
                std::string& why) {
    for (const auto& [group, writes] : log.groupWrites) {
        if (log.groupsDone.count(group)) continue;
        int fresh = 0, old = 0;
        for (const auto& [key, content] : writes) {
            std::set<Content> prior;
            if (auto d = log.lastDone.find(key); d != log.lastDone.end()) prior = {d->second};
            else if (auto b = before.find(key); b != before.end()) prior = b->second;
            else prior = {Content{}};
            if (prior.count(content)) continue;
            const Content actual = rows.count(key) ? rows.at(key) : Content{};
            (actual == content ? fresh : old)++;
        }
        if (fresh > 0 && old > 0) {
            why = "group " + std::to_string(group) + " is half written: " + std::to_string(fresh) + " keys new, " +
                  std::to_string(old) + " old";
            return false;
        }
    }
    return true;
}

// Empties `dir`, which the read-only copies leave without write permission.
void clearDir(const std::string& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) chmod(dir.c_str(), 0755);
    fs::remove_all(dir, ec);
}

// Copies the store as the kill left it (main file and -wal) into `dir`, readable by all.
// Empty when the kill came before the store file was made.
std::string copyAsLeft(const std::string& store, const std::string& dir) {
    clearDir(dir);
    std::error_code ec;
    if (!fs::exists(store, ec)) return {};
    fs::create_directories(dir);
    const std::string copy = dir + "/progress.db";
    fs::copy_file(store, copy);
    if (fs::exists(store + "-wal")) fs::copy_file(store + "-wal", copy + "-wal");
    for (const std::string& p : {copy, copy + "-wal"})
        if (fs::exists(p)) chmod(p.c_str(), 0444);
    chmod(dir.c_str(), 0555);
    return copy;
}

// The same values in a fresh store whose writer is killed before it ever checkpoints: the
// main file holds no value, everything is in the -wal. Returns the store's path.
std::string walOnlyStore(const std::map<std::string, Content>& rows, const std::string& dir) {
    clearDir(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/progress.db";
    const pid_t pid = fork();
    if (pid == 0) {
        engine::PrefStore fresh(path);
        {
            engine::PrefTransaction all(fresh);
            for (const auto& [key, c] : rows) {
                if (c.kind == 'i') fresh.setInt(key, std::atoi(c.value.c_str()));
                else fresh.setString(key, c.value);
            }
        }
        raise(SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    fs::remove(path + "-shm");
    for (const std::string& p : {path, path + "-wal"}) chmod(p.c_str(), 0444);
    chmod(dir.c_str(), 0555);
    return path;
}

// Values the main file holds without its -wal (a plain read that ignores the -wal).
std::size_t mainFileRows(const std::string& path) {
    sqlite3* db = nullptr;
    std::size_t n = 0;
    const std::string uri = "file:" + path + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = static_cast<std::size_t>(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

// Opens `copy` with the game's store in a child that cannot write it (nobody, when this runs
// as root) and checks it reads every row. Empty when it did.
std::string readOnlyReopen(const std::string& copy, const std::map<std::string, Content>& rows) {
    return testsupport::reportFromChild(
        [&] {
            std::string found;
            engine::PrefStore ro(copy);
            if (ro.saving() != engine::PrefStore::Saving::ReadOnly) found += "not opened read-only; ";
            for (const auto& [key, c] : rows) {
                const bool same = c.kind == 'i' ? ro.hasKey(key) && std::to_string(ro.getInt(key, 0)) == c.value
                                                : ro.hasKey(key) && ro.getString(key, "\x01") == c.value;
                if (!same) found += key + " reads " + (ro.hasKey(key) ? "differently" : "as missing") + "; ";
            }
            return found;
        },
        true);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--child") o.child = argv[i + 1];
        else if (a == "--rounds") o.rounds = std::atoi(argv[i + 1]);
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--max-ms") o.maxMs = std::atoi(argv[i + 1]);
        else if (a == "--end-ms") o.endMs = std::atoi(argv[i + 1]);
    }
    if (o.child.empty()) {
        std::fprintf(stderr, "usage: %s --child PATH [--rounds N] [--seed S] [--max-ms M] [--end-ms E]\n", argv[0]);
        return 2;
    }
    engine::Log::setEcho(false);
    char tmpl[] = "/tmp/dragrace-kill-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0755);  // the read-only reader passes through it
    const std::string store = dir + "/progress.db";
    const std::string tmp = dir + "/tmp";
    std::mt19937 rng(o.seed);

    RunStore::declareTables();  // the store must know the game's tables as its own
    ReplayStore::declareTables();
    RaceReward::declareTables();
    ShiftCostStore::declareTables();
    long winsClaimed = 0;  // counted or pending in the store after the last round
    int endKills[4] = {0, 0, 0, 0};
    Allowed allowed;  // keys not listed may only be absent
    std::set<long long> runsAcknowledged;
    long runsStored = 0;
    long acknowledged = 0, started = 0, keysChecked = 0;
    int silentRounds = 0, cutGroups = 0, mainLacked = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int round = 1; round <= o.rounds; ++round) {
        fs::create_directories(tmp);
        RoundLog log;
        const int delay = std::uniform_int_distribution<int>(0, o.maxMs)(rng);
        const int afterWin = o.endMs >= 0 && round % 2 == 0 ? std::uniform_int_distribution<int>(0, o.endMs)(rng) : -1;
        if (!runRound(o, store, tmp, o.seed * 100000u + static_cast<unsigned>(round), delay, afterWin, log)) return 1;
        if (afterWin >= 0) ++endKills[log.endStage];
        acknowledged += log.acknowledged;
        started += log.started;
        silentRounds += log.started == 0;
        const Allowed before = allowed;
        for (const auto& [group, writes] : log.groupWrites) cutGroups += !log.groupsDone.count(group);
        const std::string copy = copyAsLeft(store, dir + "/as-left");
        for (const auto& [key, c] : log.lastDone) allowed[key] = {c};
        for (const auto& [key, pending] : log.pendingAfter) {
            if (!log.lastDone.count(key) && !allowed.count(key)) allowed[key] = {Content{}};
            for (const Content& c : pending) allowed[key].insert(c);
        }

        // The restart: the game's store opens the file as it is, and must not set it aside.
        engine::Log::clearCaptured();
        {
            engine::PrefStore restarted(store);
            if (!restarted.setAsidePath().empty() || !restarted.persistent() ||
                engine::Log::count(engine::LogLevel::Error) > 0) {
                std::fprintf(stderr, "kill test: round %d: the store did not reopen cleanly\n", round);
                for (const auto& l : engine::Log::captured()) std::fprintf(stderr, "  %s\n", l.text.c_str());
                return 1;
            }
        }
        std::map<std::string, Content> rows;
        std::string check;
        readStore(store, rows, check);
        if (check != "ok") {
            std::fprintf(stderr, "kill test: round %d: integrity_check says %s\n", round, check.c_str());
            return 1;
        }
        // A run cut off before its acknowledgement may be there or not; from now on it counts as
        // stored if it is.
        runsAcknowledged.insert(log.runsDone.begin(), log.runsDone.end());
        runsStored += static_cast<long>(log.runsDone.size());
        const bool cutOff = log.runsStarted > static_cast<int>(log.runsDone.size());
        const std::string runs = checkRuns(store, runsAcknowledged, cutOff);
        if (!runs.empty()) {
            std::fprintf(stderr, "kill test: round %d (killed after %d ms): runs:%s\n", round, delay, runs.c_str());
            return 1;
        }
        if (cutOff) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT id FROM runs", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) runsAcknowledged.insert(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            sqlite3_close(db);
        }

        // Every claimed win counted or still pending, none twice; a claim cut off by the kill
        // may have committed or not.
        {
            const std::string wins = checkWins(store, rows, winsClaimed + log.winsDone,
                                               log.winsStarted > log.winsDone, winsClaimed);
            if (!wins.empty()) {
                std::fprintf(stderr, "kill test: round %d (killed after %d ms, %d after a win): wins: %s\n", round,
                             delay, afterWin, wins.c_str());
                return 1;
            }
        }

        std::string why;
        if (!groupWhole(log, before, rows, why)) {
            std::fprintf(stderr, "kill test: round %d (killed after %d ms): %s\n", round, delay, why.c_str());
            return 1;
        }
        if (!copy.empty() && mainFileRows(copy) < rows.size()) ++mainLacked;
        const std::string walOnly = walOnlyStore(rows, dir + "/wal-only");
        if (!rows.empty() && mainFileRows(walOnly) != 0) {
            std::fprintf(stderr, "kill test: round %d: the -wal-only store has values in its main file\n", round);
            return 1;
        }
        for (const auto& [what, path] : {std::pair{"as the kill left it", copy}, std::pair{"with all in its -wal", walOnly}}) {
            if (path.empty()) continue;
            if (const std::string report = readOnlyReopen(path, rows); !report.empty()) {
                std::fprintf(stderr, "kill test: round %d: the store read read-only, %s: %s\n", round, what,
                             report.c_str());
                return 1;
            }
        }
        std::set<std::string> keys;
        for (const auto& [k, v] : allowed) keys.insert(k);
        for (const auto& [k, v] : rows) keys.insert(k);
        for (const std::string& key : keys) {
            const Content actual = rows.count(key) ? rows.at(key) : Content{};
            const auto it = allowed.find(key);
            const bool ok = it == allowed.end() ? actual.kind == 'd' : it->second.count(actual) > 0;
            if (!ok) {
                std::fprintf(stderr, "kill test: round %d (killed after %d ms): %s holds %s; acknowledged:", round, delay,
                             key.c_str(), show(actual).c_str());
                if (it != allowed.end())
                    for (const Content& c : it->second) std::fprintf(stderr, " %s", show(c).c_str());
                std::fprintf(stderr, "\n");
                return 1;
            }
            ++keysChecked;
            allowed[key] = {actual};  // what the next round starts from
        }
        fs::remove_all(tmp);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "kill test: %d kills, %ld acknowledged writes (%ld started), %ld key checks, %d kills before any write, "
        "%ld races stored, %d kills inside a transaction, integrity ok every time; every value read read-only as "
        "the kill left the store (%d times its main file alone lacked some) and from a copy with everything in "
        "its -wal; %ld wins, each rewarded once; kills at a race's end: %d before any win, %d after the claim, "
        "%d after the run was stored, %d after the reward; %.1f s\n",
        o.rounds, acknowledged, started, keysChecked, silentRounds, runsStored, cutGroups, mainLacked, winsClaimed,
        endKills[0], endKills[1], endKills[2], endKills[3], seconds);
    clearDir(dir + "/as-left");
    clearDir(dir + "/wal-only");
    fs::remove_all(dir);
    return 0;
}
