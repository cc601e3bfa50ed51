#!/usr/bin/env bash
# The real `dragrace` binary where the machine lets it down:
#   no sound device      -> it plays silently and says so in one line;
#   no display           -> it does not start, and says clearly why;
#   read-only data folder -> it plays without saving and says so once;
#   --store naming a FIFO  -> refused at once, clearly;
#   --screenshot-dir naming a file -> said, and play goes on without screenshots;
#   SDL_GAMECONTROLLERCONFIG_FILE naming a FIFO -> said, and start-up does not wait on it;
#   --window larger than the display -> the window fits the display, said once;
#   a full disk under the store -> played from the file, said on the showroom and in one line
#   with the system's reason, written once there is room again (root only: a small tmpfs).
# Usage: platform_faults.sh PATH/TO/dragrace
# Each case prints one line; the script exits 1 at the first broken promise.
set -uo pipefail
game="$1"
work="$(mktemp -d /tmp/dragrace-faults-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "platform faults: $*"; exit 1; }

# 1. No sound device: OpenAL Soft with no back end it can open (the window is offscreen).
log="$work/nosound.log"
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=no-such-driver LIBGL_ALWAYS_SOFTWARE=1 \
  "$game" --frames 400 --no-pacing --store "$work/nosound.db" --log "$log" --report >"$work/nosound.out" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "no sound device: exit status $rc"
lines=$(grep -ci 'no sound device\|plays silently' "$log")
[ "$lines" -eq 1 ] || fail "no sound device: $lines lines about it (want 1)"
grep -q 'cold start to first SHOWROOM frame' "$work/nosound.out" || fail "no sound device: the showroom was not reached"
echo "no sound device: plays silently, one line: $(grep -i 'plays silently' "$log" | head -1)"

# 2. No display: an X11 session that is not there.
out="$work/nodisplay.out"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
  "$game" --frames 10 --store "$work/nodisplay.db" >"$out" 2>&1
rc=$?
[ $rc -ne 0 ] || fail "no display: it claimed to start"
grep -q 'no display available' "$out" || fail "no display: the reason is not given: $(cat "$out")"
[ ! -e "$work/nodisplay.db" ] || fail "no display: it made a store before giving up"
echo "no display: exit status $rc, says: $(grep 'no display' "$out" | head -1)"

# 3. Read-only data folder: the per-user folder exists but cannot be written (run as nobody,
#    so that the folder's permissions hold even when the tests run as root).
home="$work/home"
data="$home/.local/share/brindo/dragrace"
mkdir -p "$data"
chmod -R a+rX,a-w "$home"
chmod a+rx "$work"
as_nobody=()
if [ "$(id -u)" -eq 0 ]; then as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
log="$work/readonly.log"
: >"$log"
chmod a+w "$log"
HOME="$home" XDG_DATA_HOME="$home/.local/share" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
  "${as_nobody[@]}" "$game" --frames 400 --no-pacing --log "$log" --report >"$work/readonly.out" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "read-only data folder: exit status $rc: $(tail -3 "$work/readonly.out")"
grep -q 'cold start to first SHOWROOM frame' "$work/readonly.out" || fail "read-only data folder: the showroom was not reached"
lines=$(grep -c 'memory only' "$log")
[ "$lines" -eq 1 ] || fail "read-only data folder: $lines lines about keeping progress in memory (want 1): $(cat "$log")"
[ -z "$(ls -A "$data")" ] || fail "read-only data folder: files appeared in it"
echo "read-only data folder: plays without saving, one line: $(grep 'memory only' "$log" | head -1)"

# 4. --store naming a FIFO: refused at once with a clear message (opening it would wait for ever).
mkfifo "$work/store.fifo"
out="$work/fifo.out"
timeout 20 "$game" --headless --frames 5 --store "$work/store.fifo" >"$out" 2>&1
rc=$?
[ $rc -ne 124 ] || fail "--store FIFO: still waiting after 20 s"
[ $rc -eq 2 ] || fail "--store FIFO: exit status $rc (want 2): $(cat "$out")"
grep -q 'is a FIFO, not a store file' "$out" || fail "--store FIFO: no clear message: $(cat "$out")"
echo "--store FIFO: refused, says: $(head -1 "$out")"

# 5. --screenshot-dir naming a file: said once, and the game plays on without screenshots.
: >"$work/not-a-folder"
out="$work/shotfile.out"
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
  "$game" --frames 200 --no-pacing --store "$work/shots.db" --log "$work/shots.log" --report \
  --screenshot-dir "$work/not-a-folder" >"$out" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "--screenshot-dir file: exit status $rc: $(tail -3 "$out")"
grep -q 'not a folder; playing on without screenshots' "$out" || fail "--screenshot-dir file: no clear message"
grep -q 'cold start to first SHOWROOM frame' "$out" || fail "--screenshot-dir file: the showroom was not reached"
[ ! -s "$work/not-a-folder" ] || fail "--screenshot-dir file: the file was written to"
echo "--screenshot-dir file: plays on, says: $(grep 'not a folder' "$out" | head -1)"

# 6. SDL_GAMECONTROLLERCONFIG_FILE naming a FIFO: SDL would wait in open() for a writer for
#    ever; the file is checked first, said once, and the game starts without it.
mkfifo "$work/pads.fifo"
log="$work/padfifo.log"
SDL_GAMECONTROLLERCONFIG_FILE="$work/pads.fifo" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
  timeout 60 "$game" --frames 200 --no-pacing --store "$work/padfifo.db" --log "$log" --report >"$work/padfifo.out" 2>&1
rc=$?
[ $rc -ne 124 ] || fail "pad mappings FIFO: start-up still waiting after 60 s"
[ $rc -eq 0 ] || fail "pad mappings FIFO: exit status $rc: $(tail -3 "$work/padfifo.out")"
grep -q 'cold start to first SHOWROOM frame' "$work/padfifo.out" || fail "pad mappings FIFO: the showroom was not reached"
lines=$(grep -c 'SDL_GAMECONTROLLERCONFIG_FILE' "$log")
[ "$lines" -eq 1 ] || fail "pad mappings FIFO: $lines lines about it (want 1)"
echo "pad mappings FIFO: starts, one line: $(grep 'SDL_GAMECONTROLLERCONFIG_FILE' "$log")"

# 7. --window far larger than the display (1280x720 under Xvfb): the window is made to fit
#    it, keeping its shape, with one line (16384x16384 took 2.27 GB and ran at 1.5 fps).
if command -v xvfb-run >/dev/null; then
  log="$work/hugewindow.log"
  SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --window 16384x16384 --frames 60 --no-pacing --store "$work/huge.db" --log "$log" --report \
    >"$work/hugewindow.out" 2>&1
  rc=$?
  [ $rc -eq 0 ] || fail "--window 16384x16384: exit status $rc: $(tail -3 "$work/hugewindow.out")"
  size=$(sed -n 's/^dragrace report (\([0-9]*x[0-9]*\)).*/\1/p' "$work/hugewindow.out")
  [ "$size" = "720x720" ] || fail "--window 16384x16384: the window is ${size:-unknown} (want 720x720, inside 1280x720)"
  lines=$(grep -c 'Window: 16384x16384' "$log")
  [ "$lines" -eq 1 ] || fail "--window 16384x16384: $lines lines about it (want 1)"
  echo "--window 16384x16384: opened ${size}, one line: $(grep 'Window: ' "$log")"
else
  echo "--window 16384x16384: skipped (no xvfb-run)"
fi

# 8. A full disk under the store: a 2 MB tmpfs with the store on it, then filled up. The game
#    starts from what the file holds, the showroom says so, one line gives the system's reason;
#    once room comes back (the filler removed while it runs) the store takes writes again.
full="$work/full"
mkdir -p "$full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=2m tmpfs "$full" 2>/dev/null; then
  trap 'umount "$full" 2>/dev/null; rm -rf "$work"' EXIT
  run() {
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 timeout 120 \
      "$game" --frames "$1" --store "$full/progress.db" --log "$2" --probe "$2.probe" --report >"$2.out" 2>&1
  }
  run 60 "$work/fill.log" || fail "full disk: the store could not be made"
  dd if=/dev/zero of="$full/filler" bs=4k >/dev/null 2>&1
  log="$work/full.log"
  run 200 "$log"
  rc=$?
  [ $rc -eq 0 ] || fail "full disk: exit status $rc: $(tail -3 "$log.out")"
  grep -q 'cold start to first SHOWROOM frame' "$log.out" || fail "full disk: the showroom was not reached"
  lines=$(grep -c 'cannot grow' "$log")
  [ "$lines" -eq 1 ] || fail "full disk: $lines lines about it (want 1): $(cat "$log")"
  grep -q 'No space left on device' "$log" || fail "full disk: the system's reason is not given: $(grep prefs "$log")"
  grep -q 'the disk is full' "$log.probe" || fail "full disk: the showroom does not say so"
  ( sleep 4; rm -f "$full/filler" ) &
  run 600 "$log"
  wait
  grep -q 'takes writes again' "$log" || fail "full disk: the store never took writes again: $(grep prefs "$log")"
  grep -q 'memory only' "$log" && fail "full disk: the store went memory only"
  echo "full disk: plays on, says: $(grep -m1 "cannot grow" "$log"), then: $(grep -m1 "takes writes again" "$log")"
else
  echo "full disk: skipped (needs root to mount a small tmpfs)"
fi
