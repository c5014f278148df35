#!/usr/bin/env bash
# One million points through the command line, ours beside the peers on the
# same files:
#   geographic -> UTM:  zopgeo convert, GeographicLib's GeoConvert -u, PROJ's
#                       cs2cs EPSG:4326 -> EPSG:32633 (the points lie in zone 33 N,
#                       so that all three do the same conversion)
#   datum shift:        zopgeo datum 183 -> 269 (OSGB 1936 -> WGS 84) and cs2cs
#                       with the same seven parameters (+towgs84), on points in
#                       Great Britain
# Each command reads the file on standard input and writes to /dev/null. The
# figures are whole-process times (start-up included): wall and user+system
# seconds, the median of RUNS runs taken in turn (ours, peer, ours, peer ...),
# and each peer's median as a multiple of ours. On a loaded machine trust the
# CPU (user+system) column more than the wall one.
# Usage: bench/cli_throughput.sh PATH-TO-ZOPGEO [POINTS] [RUNS]
set -euo pipefail
ZOPGEO=$1
POINTS=${2:-1000000}
RUNS=${3:-5}
for tool in GeoConvert cs2cs; do
  command -v $tool >/dev/null || { echo "$tool is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$POINTS" 'BEGIN { srand(12); for (i = 0; i < n; i++) printf "%.6f %.6f\n", rand() * 60, 12 + rand() * 6 }' \
  >"$work/zone33.txt"
awk -v n="$POINTS" 'BEGIN { srand(13); for (i = 0; i < n; i++) printf "%.6f %.6f %.1f\n", 50 + rand() * 8, -6 + rand() * 8, rand() * 500 }' \
  >"$work/gb.txt"
OSGB='+proj=longlat +ellps=airy +towgs84=446.448,-125.157,542.06,0.15,0.247,0.8421,-20.49'

# median of the numbers on standard input
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# run NAME INPUT COMMAND...: one timed run, appending "wall cpu" to $work/NAME
run() {
  local name=$1 input=$2
  shift 2
  local t
  t=$( { TIMEFORMAT='%R %U %S'; time "$@" <"$input" >/dev/null 2>&1; } 2>&1)
  echo "$t" | awk '{ print $1, $2 + $3 }' >>"$work/$name"
}

# compare TITLE INPUT OURS-COMMAND -- PEER-NAME PEER-COMMAND [-- PEER-NAME PEER-COMMAND ...]
compare() {
  local title=$1 input=$2
  shift 2
  local ours=() peers=() names=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do ours+=("$1"); shift; done
  local i=0
  while [ $# -gt 0 ]; do
    shift  # --
    names+=("$1"); shift
    local cmd=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do cmd+=("$1"); shift; done
    peers+=("${cmd[*]}")
  done
  rm -f "$work"/t_*
  for ((r = 0; r < RUNS; r++)); do
    run t_ours "$input" "${ours[@]}"
    for ((i = 0; i < ${#peers[@]}; i++)); do
      # shellcheck disable=SC2086
      run "t_peer$i" "$input" ${peers[$i]}
    done
  done
  local ow oc
  ow=$(cut -d' ' -f1 "$work/t_ours" | median)
  oc=$(cut -d' ' -f2 "$work/t_ours" | median)
  printf '\n%s, %s points, median of %s runs\n' "$title" "$POINTS" "$RUNS"
  printf '  %-34s %8s %8s %10s %10s\n' command "wall s" "cpu s" "wall ×" "cpu ×"
  printf '  %-34s %8.3f %8.3f %10s %10s\n' "zopgeo" "$ow" "$oc" 1 1
  for ((i = 0; i < ${#peers[@]}; i++)); do
    local pw pc
    pw=$(cut -d' ' -f1 "$work/t_peer$i" | median)
    pc=$(cut -d' ' -f2 "$work/t_peer$i" | median)
    printf '  %-34s %8.3f %8.3f %9.1fx %9.1fx\n' "${names[$i]}" "$pw" "$pc" "$(echo "$pw / $ow" | bc -l)" \
      "$(echo "$pc / $oc" | bc -l)"
  done
}

echo "first point of each file, by each command:"
head -1 "$work/zone33.txt" | "$ZOPGEO" convert
head -1 "$work/zone33.txt" | GeoConvert -u -p 3
head -1 "$work/zone33.txt" | cs2cs -f %.3f EPSG:4326 EPSG:32633
head -1 "$work/gb.txt" | "$ZOPGEO" datum --from 183 --to 269
# shellcheck disable=SC2086
head -1 "$work/gb.txt" | cs2cs -r -s -f %.8f $OSGB +to +proj=longlat +datum=WGS84

compare "geographic -> UTM" "$work/zone33.txt" "$ZOPGEO" convert \
  -- "GeoConvert -u -p 3" GeoConvert -u -p 3 \
  -- "cs2cs EPSG:4326 EPSG:32633" cs2cs -f %.3f EPSG:4326 EPSG:32633
compare "datum shift OSGB 1936 -> WGS 84" "$work/gb.txt" "$ZOPGEO" datum --from 183 --to 269 \
  -- "cs2cs +towgs84" cs2cs -r -s -f %.8f $OSGB +to +proj=longlat +datum=WGS84
echo
echo "(\"×\": the peer's median time as a multiple of ours; above 1 means zopgeo is faster)"
