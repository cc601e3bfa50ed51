-- Players, their runs as the server timed them, and each player's best per car and track.
-- Plain PostgreSQL; for SQLite the runner reads "BIGSERIAL PRIMARY KEY" as its
-- "INTEGER PRIMARY KEY" (the row id), and nothing else.
CREATE TABLE players (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE,          -- the name case-folded: unique regardless of case
    token_hash TEXT NOT NULL UNIQUE,        -- SHA-256 of the token; the token itself is never kept
    created_us BIGINT NOT NULL
);

CREATE TABLE runs (
    id BIGSERIAL PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players (id),
    car INTEGER NOT NULL,
    track TEXT NOT NULL,
    et_ms INTEGER NOT NULL,
    rt_ms INTEGER NOT NULL,
    trap_kmh DOUBLE PRECISION NOT NULL,
    submitted_us BIGINT NOT NULL,           -- microseconds since 1970 (UTC), the server's clock
    tape_key TEXT NOT NULL UNIQUE,          -- SHA-256 of the race the tape drives: one run per race
    tape BYTEA NOT NULL
);
CREATE INDEX runs_player ON runs (player_id);

-- One row per player, car and track: the best run, copied so a board is one index scan.
CREATE TABLE bests (
    player_id BIGINT NOT NULL REFERENCES players (id),
    car INTEGER NOT NULL,
    track TEXT NOT NULL,
    run_id BIGINT NOT NULL REFERENCES runs (id),
    et_ms INTEGER NOT NULL,
    rt_ms INTEGER NOT NULL,
    trap_kmh DOUBLE PRECISION NOT NULL,
    submitted_us BIGINT NOT NULL,
    PRIMARY KEY (player_id, car, track)
);
CREATE INDEX bests_board ON bests (car, track, et_ms, submitted_us, run_id);
CREATE INDEX bests_by_time ON bests (et_ms, submitted_us, run_id);
