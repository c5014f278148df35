#!/usr/bin/env bash
# `zopgeo view` in a real X server: xdotool drags the map with the pointer,
# and screenshots of the screen before and after show the map moved by the
# dragged distance. Skipped (status 77) only where no X server can start.
#
# usage: view_under_x.sh ZOPGEO WORKDIR
set -u
zopgeo=$1
work=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
for tool in xvfb-run Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot use $work"

# A map of noise: any shift of the picture shows, and only one matches.
convert -size 1600x1200 xc:gray50 -seed 7 +noise Random -depth 8 noise.png || fail "cannot make the noise image"
"$zopgeo" map calibrate noise.xml --image noise.png --add 0,0,48,8 --add 1600,0,48,11 --add 0,1200,46,8 \
  --add 1600,1200,46,11 >/dev/null || fail "cannot calibrate the noise map"

cat >inside.sh <<'INSIDE'
set -u
zopgeo=$1
touch started
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$PWD/xdg && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# At 1:1 rather than fitted whole, so that the map fills the window and a
# drag moves it by whole pixels.
"$zopgeo" view noise.xml --magnify 1 --size 600x400 2>viewer.err &
viewer=$!
trap 'kill $viewer 2>/dev/null' EXIT
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^zopgeo view' | head -n 1)
[ -n "$window" ] || { echo "the viewer window did not appear"; cat viewer.err; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# The middle of the window lies in the map (the toolbar is above it, the
# status bar below).
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
# Wait until the map is on the screen.
for _ in $(seq 100); do
  import -window root before.png 2>/dev/null
  mean=$(convert before.png -crop 100x100+$((cx - 50))+$((cy - 50)) +repage -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.2) }' && break
  sleep 0.2
done
echo "window $WIDTH x $HEIGHT at $X,$Y; map mean $mean"
# The drag: press, four steps, release.
dx=-80; dy=-50
xdotool mousemove $cx $cy sleep 0.3 mousedown 1 sleep 0.3
for i in 1 2 3 4; do
  xdotool mousemove $((cx + dx * i / 4)) $((cy + dy * i / 4)) sleep 0.2
done
xdotool mouseup 1 sleep 0.3 mousemove $((cx + 150)) $((cy + 100)) sleep 0.3
printf '%s %s %s %s\n' $cx $cy $dx $dy >drag.txt
# On a loaded machine the last paint may come late: look again for a while.
convert before.png -crop 200x120+$((cx - 100))+$((cy - 60)) +repage before-box.png
for _ in $(seq 30); do
  import -window root after.png 2>/dev/null
  convert after.png -crop 200x120+$((cx - 100 + dx))+$((cy - 60 + dy)) +repage moved-box.png
  [ "$(compare -metric AE before-box.png moved-box.png null: 2>&1)" = 0 ] && break
  sleep 0.3
done
INSIDE

timeout 150 xvfb-run -a -s "-screen 0 1024x768x24 -br" bash inside.sh "$zopgeo"
status=$?
[ -e started ] || skip "no X server could be started (xvfb-run status $status)"
[ $status -eq 0 ] || fail "the session under X failed (status $status)"
[ -e after.png ] || fail "no screenshot after the drag"
read -r cx cy dx dy <drag.txt
# A box round the middle, before, and where it must be after the drag.
box=200x120
before="$box+$((cx - 100))+$((cy - 60))"
after="$box+$((cx - 100 + dx))+$((cy - 60 + dy))"
convert before.png -crop "$before" +repage before-box.png
convert after.png -crop "$after" +repage moved-box.png
convert after.png -crop "$before" +repage unmoved-box.png
moved=$(compare -metric AE before-box.png moved-box.png null: 2>&1)
unmoved=$(compare -metric AE before-box.png unmoved-box.png null: 2>&1)
echo "pixels differing: $moved where the drag put the map, $unmoved where it was"
[ "$moved" = 0 ] || fail "the map did not move by ($dx, $dy): $moved of 24000 pixels differ"
[ "$unmoved" -gt 12000 ] || fail "the map did not move at all ($unmoved pixels differ)"
echo "the map moved by ($dx, $dy)"
