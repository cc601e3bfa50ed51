#!/usr/bin/env bash
# Board reads per second and their latency with wrk against a server whose store holds
# 1 000 000 runs, on SQLite and on a PostgreSQL cluster made in a temporary folder (as the
# postgres user when run as root): 1000 connections as fast as they are answered (the most
# reads a second), then 1000 connections each asking every 100 ms (10 000 reads a second
# offered: the latency at that rate). Traffic goes to 127.0.0.1 only.
#   bench/server/board.sh [BUILD_DIR]      (default build/release; needs wrk)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
server="$build/server/dragrace-server"
fill="$build/bench/server/bench_server_fill"
runs="${RUNS:-1000000}" seconds="${SECONDS_EACH:-20}" connections="${CONNECTIONS:-1000}"
url_path='/v1/leaderboard?car=3&track=CITY&limit=100'
pace_ms="${PACE_MS:-100}"
tmp="$(mktemp -d)"
echo "function delay() return $pace_ms end" > "$tmp/pace.lua"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -f "$tmp/pg/PG_VERSION" ]; then
    as_pg /usr/lib/postgresql/15/bin/pg_ctl -D "$tmp/pg" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

bench() {  # $1 label, $2 db url
  "$fill" --db "$2" --runs "$runs"
  local port
  port="$(free_port)"
  "$server" --db "$2" --port "$port" --workers 2 --connections 64 --log /dev/null >/dev/null 2>"$tmp/server.err" &
  pids+=($!)
  for _ in $(seq 50); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
  echo "== $1: $connections connections, $seconds s, GET $url_path, as fast as answered"
  wrk -t8 -c"$connections" -d"${seconds}s" --timeout 5s --latency "http://127.0.0.1:$port$url_path" |
    grep -E 'Requests/sec|50%|90%|99%|Socket|requests in'
  echo "== $1: $connections connections each asking every ${pace_ms} ms"
  wrk -t8 -c"$connections" -d"${seconds}s" --timeout 5s --latency -s "$tmp/pace.lua" "http://127.0.0.1:$port$url_path" |
    grep -E 'Requests/sec|50%|90%|99%|Socket|requests in'
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
}

bench sqlite "sqlite:$tmp/board.db"

if [ -x /usr/lib/postgresql/15/bin/initdb ]; then
  chmod 755 "$tmp"
  mkdir "$tmp/pg" && { [ "$(id -u)" != 0 ] || chown postgres "$tmp/pg"; }
  pgport="$(free_port)"
  as_pg /usr/lib/postgresql/15/bin/initdb -A trust -U postgres -D "$tmp/pg" >/dev/null
  as_pg /usr/lib/postgresql/15/bin/pg_ctl -D "$tmp/pg" -l "$tmp/pg/log" -w \
    -o "-k $tmp/pg -p $pgport -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null
  psql -q -h 127.0.0.1 -p "$pgport" -U postgres -c 'CREATE DATABASE board'
  bench postgresql "postgresql://postgres@127.0.0.1:$pgport/board"
else
  echo "PostgreSQL 15 is not installed (scripts/install-deps installs it): its run is left out"
fi
