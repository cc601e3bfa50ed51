#!/usr/bin/env bash
# Two headless games, each its own process with its own store, race and send their runs to
# a real dragrace-server on the loopback; the board read with curl lists both with the
# figures of their slip: log lines, to the millisecond. Then a third game races with the
# service down and is SIGKILLed with its run in the outbox: it says OFFLINE once, and the
# run goes at its next start.
#   two_games.sh SERVER_BINARY GAME_CHILD
set -euo pipefail
server_bin=$1 child=$2
if [ ! -x "$server_bin" ]; then echo "two_games: no server binary at $server_bin"; exit 77; fi
tmp=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "two_games: FAIL: $*"; exit 1; }

"$server_bin" --db "sqlite:$tmp/runs.db" --port 0 --workers 2 --log "$tmp/requests.log" >"$tmp/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q '^port ' "$tmp/server.out" && break; sleep 0.1; done
port=$(sed -n 's/^port //p' "$tmp/server.out")
[ -n "$port" ] || fail "the server did not start: $(cat "$tmp/server.out")"
url=http://127.0.0.1:$port

# The slip's figures of a game's log: "ET_MS RT_MS TRAP" of its last race.
slip_figures() {
  awk '{sub(/^.*slip: /, "slip: ")} /^slip: R\/T  /{rt=$3} /^slip: ET  /{et=$3} /^slip: trap  /{trap=$3} END{
         printf "%d %d %s\n", et*1000+0.5, rt*1000+0.5, trap}' "$1"
}
# The board's figures for a player: "ET_MS RT_MS TRAP".
board_figures() {
  curl -sf --max-time 5 "$url/v1/leaderboard?limit=100" | python3 -c '
import json, sys
name = sys.argv[1]
for r in json.load(sys.stdin)["runs"]:
    if r["player"] == name:
        print(r["et_ms"], r["rt_ms"], "%.1f" % r["trap_kmh"])' "$1"
}

"$child" --store "$tmp/a.db" --server "$url" --name "Ana Kovac" --seed 3 --races 1 --log "$tmp/a.log" >"$tmp/a.out" &
a=$!
"$child" --store "$tmp/b.db" --server "$url" --name "Bruno Zec" --seed 11 --races 1 --log "$tmp/b.log" >"$tmp/b.out" &
b=$!
wait $a || fail "game A left runs unsent: $(cat "$tmp/a.out")"
wait $b || fail "game B left runs unsent: $(cat "$tmp/b.out")"
for g in "a:Ana Kovac" "b:Bruno Zec"; do
  f=${g%%:*} name=${g#*:}
  want=$(slip_figures "$tmp/$f.log")
  got=$(board_figures "$name")
  echo "two_games: $name slip [$want] board [$got]"
  [ -n "$got" ] || fail "$name is not on the board"
  [ "$want" = "$got" ] || fail "$name: the board says [$got], the slip [$want]"
done

# The service down: a closed port on the loopback. The game races, its run waits in the
# outbox; it is killed there.
dead=http://127.0.0.1:9
"$child" --store "$tmp/c.db" --server "$dead" --name "Cvita Lovric" --seed 5 --races 1 --log "$tmp/c1.log" --hold >"$tmp/c1.out" &
c=$!
for _ in $(seq 300); do
  n=$(sqlite3 "file:$tmp/c.db?mode=ro" "SELECT count(*) FROM online_outbox" 2>/dev/null || echo 0)
  [ "${n:-0}" -gt 0 ] && grep -q 'OFFLINE' "$tmp/c1.log" && break
  sleep 0.1
done
sleep 3  # the sender retries a few more times meanwhile
kill -9 $c; wait $c 2>/dev/null || true
[ "${n:-0}" -gt 0 ] || fail "the race never reached the outbox"
offline=$(grep -c 'OFFLINE' "$tmp/c1.log" || true)
[ "$offline" = 1 ] || fail "OFFLINE said $offline times while down"
board_figures "Cvita Lovric" | grep -q . && fail "a run reached the board while the service was down"

# The next start, with the service up: the kept run is sent.
"$child" --store "$tmp/c.db" --server "$url" --races 0 --log "$tmp/c2.log" >"$tmp/c2.out" || fail "the kept run was not sent: $(cat "$tmp/c2.out")"
want=$(slip_figures "$tmp/c1.log")
got=$(board_figures "Cvita Lovric")
echo "two_games: Cvita Lovric (sent after the kill) slip [$want] board [$got]"
[ "$want" = "$got" ] || fail "the kept run: board [$got], slip [$want]"
echo "two_games: 1 passed, 0 failed"
