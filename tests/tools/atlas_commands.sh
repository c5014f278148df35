#!/usr/bin/env bash
# `zopgeo atlas` as a user meets it: a folder of two generated maps and a
# third map file in capitals, listed, zoomed in and out and rendered; a
# damaged file named and skipped; bad usage refused with status 2.
#
# usage: atlas_commands.sh ZOPGEO
. "$(dirname "$0")/harness.sh"

mkdir shelf
"$zopgeo" map generate shelf/Europe 36,-10,60,30 --step 4,5 --size 1200x900 >/dev/null || fail "generate Europe"
"$zopgeo" map generate shelf/alps 45.5,5.5,48,11 --step 0.5,1 --size 1000x700 >/dev/null || fail "generate alps"
"$zopgeo" map generate shelf/bern 46.5,7,47.3,8 --step 0.2,0.2 --size 1000x700 >/dev/null || fail "generate bern"
printf '<?xml version="1.0"?>\n<geomap sig="ZURIDudid" vers="1.0" id="x">\n<calines nlines="1">\n<calline type="bogus" npoints="0">\n' \
  > shelf/damaged.xml

run atlas list shelf
[ "$rc" -eq 0 ] || fail "atlas list: status $rc: $err"
[ "$(grep -c 'm/pixel' <<<"$out")" -eq 3 ] || fail "atlas list: expected three maps:"$'\n'"$out"
contains "Europe.xml"
grep -q "skipped .*damaged.xml" <<<"$err" || fail "atlas list: the damaged file is not named: $err"

# Files in name order: Europe (capital first), alps, bern. From a
# resolution coarser than all inwards, step by step, and back out.
run atlas pick shelf 46.948,7.4474 5000
contains "zoom in    1"   # Europe: the coarsest of the finer maps
run atlas pick shelf 46.948,7.4474 2580
contains "zoom in    2"
contains "zoom out   1"
run atlas pick shelf 46.948,7.4474 400
contains "zoom in    3"
contains "zoom out   2"
run atlas pick shelf 30,0 100
contains "zoom in    (no map)"
contains "zoom out   (no map)"

run atlas render shelf 46.948,7.4474 5000 out.png --size 600x400
[ "$rc" -eq 0 ] || fail "atlas render: status $rc: $err"
contains "2 other maps outlined"
[ "$(head -c 8 out.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "atlas render wrote no PNG"

run atlas render shelf 30,0 100 none.png
[ "$rc" -eq 1 ] || fail "atlas render of a place on no map: status $rc"
grep -q "no map of shelf shows" <<<"$err" || fail "atlas render of a place on no map: $err"
[ -e none.png ] && fail "atlas render wrote a PNG although no map was chosen"

for bad in "list" "pick shelf 46,7" "pick shelf 95,7 100" "pick shelf 46,7 0" "render shelf 46,7 100 x.png --size 10x10"; do
  # shellcheck disable=SC2086
  run atlas $bad
  [ "$rc" -eq 2 ] || fail "zopgeo atlas $bad: status $rc, expected 2 ($err)"
done
run atlas list nowhere
[ "$rc" -eq 1 ] || fail "atlas list of a missing folder: status $rc"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo atlas behaves"
