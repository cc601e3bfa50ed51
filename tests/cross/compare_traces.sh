#!/usr/bin/env bash
# compare_traces.sh NATIVE "EMULATOR CROSS" ARGS...: runs the race trace of both builds with
# the same arguments and passes when every line is the same; otherwise names the first step
# that differs and shows both lines.
set -euo pipefail
native="$1"
cross="$2"
shift 2
if [ ! -x "$native" ]; then
  echo "compare_traces: no native race_trace at $native (build it: cmake --build --preset ci --target race_trace)"
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$native" "$@" >"$dir/native.txt"
# shellcheck disable=SC2086  # the emulator and the program are two words
$cross "$@" >"$dir/cross.txt"
lines=$(wc -l <"$dir/native.txt")
tail -n 1 "$dir/native.txt"
if [ "$lines" -lt 500 ]; then
  echo "compare_traces: the race lasted only $lines steps"
  exit 1
fi
if cmp -s "$dir/native.txt" "$dir/cross.txt"; then
  echo "compare_traces: all $lines lines the same on both machines"
  exit 0
fi
# cmp says "... differ: byte B, line L" (or that one file ended first: then the shorter's end).
first=$(cmp "$dir/native.txt" "$dir/cross.txt" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p' || true)
[ -n "$first" ] || first=$(( $(wc -l <"$dir/cross.txt") + 1 ))
echo "compare_traces: the machines part at line $first of $lines:"
echo "  native: $(sed -n "${first}p" "$dir/native.txt")"
echo "  cross:  $(sed -n "${first}p" "$dir/cross.txt")"
exit 1
