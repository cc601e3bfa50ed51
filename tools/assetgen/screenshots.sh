#!/usr/bin/env bash
# Pictures for docs/assets.md from the real game binary: the first frame of every screen
# (OUT_DIR/screen_NAME.png) and the showroom once per car, each car with a decal, a spoiler
# and on every third car the supercharger installed (OUT_DIR/carN.png).
# Usage: tools/assetgen/screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
mkdir -p "$out"
decl='<?xml version="1.0" encoding="utf-16"?>'
ns=' xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
item() {  # itemID car name type decal spoiler gain
  echo "<GameItem><itemID>$1</itemID><autoID>$2</autoID><itemName>$3</itemName><color><r>0</r><g>0</g><b>0</b><a>0</a></color><performanceGain>$7</performanceGain><type>$4</type><installed>false</installed><decal_ID>$5</decal_ID><spoiler_ID>$6</spoiler_ID><multipleType>false</multipleType></GameItem>"
}
owned="$decl<ArrayOfCarObject$ns>"
for c in $(seq 1 10); do owned+="<CarObject><owned>true</owned><carID>$c</carID></CarObject>"; done
owned+="</ArrayOfCarObject>"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in $(seq 0 10); do
  d=$((i % 9)); s=$((i % 7))
  parts="$(item "00$d$i" "$i" "DECAL$d" decal "$d" 0 0)$(item "10$s$i" "$i" "SPOILER$s" spoiler 0 "$s" 0)"
  if [ $((i % 3)) -eq 1 ]; then parts+="$(item "400$i" "$i" engine engine 0 0 40)"; fi
  db="$tmp/store$i.db"
  sqlite3 "$db" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);
    INSERT INTO prefs VALUES('PLAYER_CAR', 0, $i);
    INSERT INTO prefs VALUES('INSTALLED_PARTS', 1, '$decl<ArrayOfGameItem$ns>$parts</ArrayOfGameItem>');
    INSERT INTO prefs VALUES('CAR_OWNERSHIP', 1, '$owned');"
  ( SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$build/dragrace" --scene SHOWROOM --screenshot-dir "$tmp/shot$i" \
      --frames 8 --store "$db" > /dev/null 2>&1 && cp "$tmp/shot$i/01_SHOWROOM.png" "$out/car$i.png" ) &
done
for scene in STARTUP SHOWROOM TUNE CITY CANAL TUNEL TROPHEY SETTINGS gameover LADDER; do
  ( SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$build/dragrace" --scene "$scene" --screenshot-dir "$tmp/scene_$scene" \
      --frames 8 --store "$tmp/store0.db" > /dev/null 2>&1 && cp "$tmp/scene_$scene/01_$scene.png" "$out/screen_$scene.png" ) &
done
wait
ls "$out"
