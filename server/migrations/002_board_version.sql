-- A counter moved by every accepted run, in the run's own transaction: a server may keep a
-- board it has read until the counter moves, on whichever server the run came in.
CREATE TABLE board_version (
    id INTEGER PRIMARY KEY,
    version BIGINT NOT NULL
);
INSERT INTO board_version (id, version) VALUES (1, 0);
