#pragma once
// The service's store: players, runs and bests, on SQLite (one file, WAL) or PostgreSQL.
// Both speak the same SQL text with $N parameters; every value is bound, never spliced.
// Every call is safe from many threads at once. A call that cannot reach the database
// throws StoreError; the HTTP layer answers 500/503 for it.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlayerRow {
    std::int64_t id = 0;
    std::string name;
};

struct RunRow {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string player;
    int car = 0;
    std::string track;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    std::int64_t submittedUs = 0;
    int rank = 0;  // on a board or a list of rivals
};

struct NewRun {
    std::int64_t playerId = 0;
    int car = 0;
    std::string track;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    std::int64_t submittedUs = 0;
    std::string tapeKey;
    std::vector<std::uint8_t> tape;
};

struct AddedRun {
    std::int64_t runId = 0;
    bool duplicate = false;            // the race was stored before: runId is that run
    std::int64_t duplicateOwner = 0;   // its player
};

struct BoardQuery {
    std::optional<int> car;
    std::optional<std::string> track;
    int limit = 100;
};

class Store {
public:
    virtual ~Store() = default;
    virtual const char* kind() const = 0;  // "sqlite" or "postgresql"

    // Empty when the name's key is taken.
    virtual std::optional<std::int64_t> addPlayer(const std::string& name, const std::string& nameKey,
                                                  const std::string& tokenHash, std::int64_t nowUs) = 0;
    virtual std::optional<PlayerRow> playerByToken(const std::string& tokenHash) = 0;

    // Stores the run and updates the player's best in one transaction.
    virtual AddedRun addRun(const NewRun& run) = 0;
    // Where a run of this ET would stand on its car and track's board among other players.
    virtual int rankOf(int car, const std::string& track, int etMs, std::int64_t submittedUs,
                       std::int64_t playerId) = 0;
    virtual std::vector<RunRow> board(const BoardQuery& q) = 0;
    virtual std::optional<RunRow> run(std::int64_t id) = 0;
    virtual std::optional<std::vector<std::uint8_t>> tape(std::int64_t id) = 0;
    // Up to `each` players' bests just faster than etMs and `each` from etMs on, fastest first.
    virtual std::vector<RunRow> rivals(int car, const std::string& track, int etMs, std::int64_t exceptPlayer,
                                       int each) = 0;
    // Moves with every accepted run (board_version): a board read at one value is the board
    // until it moves.
    virtual std::int64_t boardVersion() = 0;
    virtual int schemaVersion() = 0;
};

// "sqlite:PATH" or "postgresql://..." / "postgres://..."; applies the migrations not yet
// applied. `connections` bounds the connections kept open (one per thread in use).
std::unique_ptr<Store> openStore(const std::string& url, int connections);
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections);
