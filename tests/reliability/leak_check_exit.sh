#!/usr/bin/env bash
# The sanitizer build of the real `dragrace` binary exits cleanly under LeakSanitizer: short
# runs under Xvfb (the showroom from a cold start, and a race), with the offscreen driver and
# headless, each with only the system libraries in the suppressions file suppressed. Each
# must exit 0 with no sanitizer report.
# Usage: leak_check_exit.sh PATH/TO/dragrace PATH/TO/lsan.supp
# Each case prints one line; the script exits 1 at the first report or non-zero exit.
set -uo pipefail
game="$1"
supp="$2"
work="$(mktemp -d /tmp/dragrace-leaks-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "leak check: $*"; exit 1; }

[ -r "$supp" ] || fail "no suppressions file at $supp"
command -v xvfb-run >/dev/null || fail "xvfb-run is missing (scripts/install-deps installs it)"
# A binary without the sanitizers would pass every case below without checking anything.
flags=$(ASAN_OPTIONS=help=1 "$game" --help 2>&1)
grep -q 'Available flags for AddressSanitizer' <<<"$flags" ||
  fail "$game is not built with AddressSanitizer (cmake --preset asan-ubsan)"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=1"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1

# run NAME [launcher...] -- [game flags...]
run() {
  local name="$1"; shift
  local launcher=()
  while [ "$1" != "--" ]; do launcher+=("$1"); shift; done
  shift
  local out="$work/$name.out"
  timeout 240 "${launcher[@]}" "$game" "$@" --no-pacing --report \
    --store "$work/$name.db" --log "$work/$name.log" >"$out" 2>&1
  local rc=$?
  if grep -q 'Sanitizer\|runtime error:' "$out"; then
    fail "$name: a sanitizer report (exit status $rc):"$'\n'"$(grep -v '^\[' "$out" | head -40)"
  fi
  [ $rc -eq 0 ] || fail "$name: exit status $rc: $(tail -5 "$out")"
  grep -q 'dragrace report' "$out" || fail "$name: the run did not reach its end: $(tail -5 "$out")"
  # What the suppressions file took away, for the record (the template and its bytes).
  local used
  used=$(awk '/Suppressions used:/{on=1; getline; next} /^-+$/{on=0} on{printf " %s (%s bytes in %s)", $3, $2, $1}' "$out")
  echo "$name: exit status 0, no leak report; suppressed:${used:- nothing}"
}

xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")
SDL_VIDEODRIVER=x11 run xvfb-showroom "${xvfb[@]}" -- --frames 300
SDL_VIDEODRIVER=x11 run xvfb-race "${xvfb[@]}" -- --scene CITY --frames 300
SDL_VIDEODRIVER=offscreen run offscreen-race -- --scene CITY --frames 200
run headless-race -- --headless --scene CITY --frames 600
