// Fills a fresh service store with players and runs for the board benchmark, inside the
// database (one statement each, a counting CTE), with each player's best worked out as the
// server keeps it.   bench_server_fill --db sqlite:PATH|postgresql://... [--runs N] [--players P]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sql_conn.h"
#include "store.h"

int main(int argc, char** argv) {
    std::string db;
    std::int64_t runs = 1000000, players = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--db") db = argv[i + 1];
        else if (a == "--runs") runs = std::atoll(argv[i + 1]);
        else if (a == "--players") players = std::atoll(argv[i + 1]);
    }
    if (db.empty()) {
        std::fprintf(stderr, "usage: bench_server_fill --db URL [--runs N] [--players P]\n");
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    openStore(db, 1);  // the schema
    const bool sqlite = db.rfind("sqlite:", 0) == 0;
    auto c = sqlite ? openSqlite(db.substr(7)) : openPostgres(db);
    const std::string count = "WITH RECURSIVE g(n) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT n + 1 FROM g WHERE n < $1) ";
    c->begin(true);
    c->exec(count + "INSERT INTO players (name, name_key, token_hash, created_us) "
                    "SELECT 'p' || n, 'p' || n, 'h' || n, 0 FROM g",
            {players});
    // Player, car and track spread evenly; ETs between 9 and 15 s.
    c->exec(count + "INSERT INTO runs (player_id, car, track, et_ms, rt_ms, trap_kmh, submitted_us, tape_key, tape) "
                    "SELECT 1 + n % $2, (n / $2) % 11, CASE n % 3 WHEN 0 THEN 'CITY' WHEN 1 THEN 'CANAL' ELSE 'TUNEL' END, "
                    "9000 + (n * 7919) % 6000, 200 + n % 300, 150.5, n, 'k' || n, $3 FROM g",
            {runs, players, std::vector<std::uint8_t>(132, 7)});
    c->exec("INSERT INTO bests (player_id, car, track, run_id, et_ms, rt_ms, trap_kmh, submitted_us) "
            "SELECT player_id, car, track, id, et_ms, rt_ms, trap_kmh, submitted_us FROM ("
            "SELECT r.*, ROW_NUMBER() OVER (PARTITION BY player_id, car, track ORDER BY et_ms, submitted_us, id) AS k "
            "FROM runs r) AS x WHERE k = 1");
    c->commit();
    c->script("ANALYZE");
    const auto bests = c->exec("SELECT COUNT(*) FROM bests");
    std::printf("%lld runs of %lld players, %lld bests, in %.1f s\n", static_cast<long long>(runs),
                static_cast<long long>(players), static_cast<long long>(sqlInt(bests.at(0).at(0))),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return 0;
}
