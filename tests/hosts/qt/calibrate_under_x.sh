#!/usr/bin/env bash
# `zopgeo view --calibrate` in a real X server: on a map image of a known
# projection with four coloured marks, xdotool clicks each mark, types its
# position (in degrees, and in degrees, minutes and seconds) and saves with
# Ctrl+S; `zopgeo map locate` on the saved file then agrees with the
# projection within a pixel. Leaves calibrate.png, a screenshot of the
# window, in WORKDIR. Skipped (status 77) only where no X server can start.
#
# usage: calibrate_under_x.sh ZOPGEO WORKDIR
set -u
zopgeo=$1
work=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for tool in xvfb-run Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot use $work"

# The projection: equirectangular, latitude = 50 - 0.005 y, longitude =
# 6 + 0.008 x (pixel positions from the image's top-left corner).
lat() { awk -v y="$1" 'BEGIN { printf "%.6f", 50 - 0.005 * y }'; }
lon() { awk -v x="$1" 'BEGIN { printf "%.6f", 6 + 0.008 * x }'; }
# A paper-coloured scan with a grid every 100 pixels and four marks, each a
# 5 x 5 square of its own colour centred on its pixel.
marks=("80 60 #FF0000" "560 70 #00FF00" "90 380 #0000FF" "550 370 #FF00FF")
draw=()
for x in 100 200 300 400 500 600; do draw+=(-draw "line $x,0 $x,439"); done
for y in 100 200 300 400; do draw+=(-draw "line 0,$y 639,$y"); done
for m in "${marks[@]}"; do
  read -r x y colour <<<"$m"
  draw+=(-fill "$colour" -stroke none -draw "rectangle $((x - 2)),$((y - 2)) $((x + 2)),$((y + 2))" -stroke '#8aa')
done
convert -size 640x440 xc:'#f3ead2' -stroke '#8aa' "${draw[@]}" -depth 8 PNG24:scan.png || fail "cannot draw the map image"

# What is typed for each mark: degrees, and degrees, minutes and seconds
# with hemisphere letters, two of them read off to the nearest few seconds
# as a person reads a graticule (10°28'48" as 10°28'50", 6°43'12" as
# 6°43'): the fit then leaves residuals of a fraction of a pixel.
typed=("$(lat 60), $(lon 80)" "49 39 0 N 10 28 50 E" "$(lat 380) N 6 43 E" "N 48 9 0 E 10 24 0")
cat >inside.sh <<'INSIDE'
set -u
zopgeo=$1; shift
typed=("$@")
touch started
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$PWD/xdg && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
xdotool mousemove 0 0
"$zopgeo" view --calibrate scan.png --magnify 1 --size 700x480 2>viewer.err &
viewer=$!
trap 'kill $viewer 2>/dev/null' EXIT
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^zopgeo view' | head -n 1)
[ -n "$window" ] || { echo "the viewer window did not appear"; cat viewer.err; exit 1; }
# The marks on the screen: the bounding box of each colour.
found=()
for _ in $(seq 50); do
  import -window root screen.png 2>/dev/null
  found=()
  for colour in '#FF0000' '#00FF00' '#0000FF' '#FF00FF'; do
    box=$(convert screen.png -fill black +opaque "$colour" -fill white -opaque "$colour" -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h bx by <<<"$box"
    [ "${w:-0}" = 5 ] && [ "${h:-0}" = 5 ] && found+=("$((bx + 2)) $((by + 2))")
  done
  [ ${#found[@]} -eq 4 ] && break
  sleep 0.2
done
[ ${#found[@]} -eq 4 ] || { echo "the four marks are not on the screen (found ${#found[@]})"; exit 1; }
for i in 0 1 2 3; do
  read -r sx sy <<<"${found[$i]}"
  xdotool mousemove "$sx" "$sy" sleep 0.3 click 1 sleep 0.6
  xdotool type --delay 30 "${typed[$i]}"
  xdotool sleep 0.3 key Return sleep 0.6
done
xdotool mousemove $((${found[3]% *} - 150)) $((${found[3]#* } - 100)) sleep 0.5
import -window "$window" calibrate.png 2>/dev/null
xdotool key ctrl+s
for _ in $(seq 50); do [ -s scan.xml ] && break; sleep 0.2; done
sleep 0.5
INSIDE

timeout 150 xvfb-run -a -s "-screen 0 1280x800x24 -br" bash inside.sh "$zopgeo" "${typed[@]}"
status=$?
[ -e started ] || skip "no X server could be started (xvfb-run status $status)"
[ $status -eq 0 ] || fail "the session under X failed (status $status)"
[ -s scan.xml ] || fail "Ctrl+S saved no calibration file"
grep -q 'calquads npoints="4"' scan.xml || fail "the saved calibration does not hold the four points: $(cat scan.xml)"

# The saved calibration against the projection, within a pixel, over the
# whole image.
pixels=(0,0 639,0 0,439 639,439 320,220 100,400 600,30)
located=$("$zopgeo" map locate scan.xml --format csv "${pixels[@]}") || fail "zopgeo map locate: $located"
i=0
while IFS=, read -r la lo _; do
  IFS=, read -r x y <<<"${pixels[$i]}"
  awk -v la="$la" -v lo="$lo" -v x="$x" -v y="$y" 'BEGIN {
    dy = (la - (50 - 0.005 * y)) / 0.005; dx = (lo - (6 + 0.008 * x)) / 0.008
    if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
    printf "pixel %s,%s: %s %s, off by %.3f, %.3f pixels\n", x, y, la, lo, dx, dy
    exit !(dx <= 1 && dy <= 1) }' || fail "pixel ${pixels[$i]} is located more than a pixel off"
  i=$((i + 1))
done <<<"$located"
[ $i -eq ${#pixels[@]} ] || fail "zopgeo map locate answered $i of ${#pixels[@]} pixels"
echo "the calibration made with the mouse agrees with the projection within a pixel"
