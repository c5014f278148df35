#!/usr/bin/env bash
# Honest calibrations through `zopgeo calib` and `zopgeo map calibrate`:
# point sets that cannot determine their model are refused (and kept with
# --force), a conversion without a pixel that maps back prints ERROR, a
# model that does not fit is refused, fractional pixels are taken and
# rounded with a word, pixels off the image are marked; and the habits of
# the GIS world: --bbox in GDAL's order, boxes across the 180th meridian,
# --format csv|tsv for every conversion.
#
# usage: fit_commands.sh ZOPGEO
. "$(dirname "$0")/harness.sh"

# ---- Point sets that do not determine their model ------------------------------
# MODEL | points (one "X Y LAT LON" a line, ';' between) | the need named
degenerate=(
  "equirect|500 400 50 11|at least 3 points spread over rows and columns"
  "equirect|0 300 50 8;1000 300 50 14|rank 2 of 3"
  "equirect|0 0 52 8;500 400 50 11;1000 800 48 14|rank 2 of 3"
  "biquadratic|0 0 52 8;1000 0 52 14;0 800 48 8;1000 800 48 14|at least 6 points"
  "biquadratic|0 0 52 8;500 0 52 11;1000 0 52 14;0 800 48 8;500 800 48 11;1000 800 48 14|rank 5 of 6"
  "conic|0 0 52 8;500 400 50 11;1000 800 48 14|rank 2 of 3"
  "miller|0 400 50 8;500 400 50 11;1000 400 50 14|rank 1 of 2"
)
for row in "${degenerate[@]}"; do
  IFS='|' read -r model points need <<<"$row"
  tr ';' '\n' <<<"$points" > points.txt
  refused_cmd 1 "do not determine the $model model .*$need.*--force keeps the fit" calib --model "$model" --size 1000x800 \
    --world-file out.wld points.txt
  [ -e out.wld ] && fail "calib --model $model wrote out.wld for a refused fit"
  rm -f out.wld
  run calib --model "$model" --size 1000x800 --force points.txt
  [ "$rc" -eq 0 ] || fail "calib --model $model --force: status $rc: $err"
  contains "the points do not determine the model, which needs"
done
# The same for a utm fit of two points.
printf '0 0 5300000 400000\n1000 800 5292000 410000\n' > utm2.txt
refused_cmd 1 'do not determine the utm model' calib --model utm --zone 32 utm2.txt
# A biquadratic fit through four corners of a world map, kept by --force,
# answers no position that does not map back: ERROR, never latitude 103.
printf '0 0 90 -180\n2400 0 90 180\n0 1200 -90 -180\n2400 1200 -90 180\n' > corners.txt
run calib --model biquadratic --size 2400x1200 --force --to-geo 1200,600 corners.txt
[ "$rc" -eq 1 ] || fail "a biquadratic position that does not map back: status $rc"
has "pixel 1200,600 -> ERROR"
grep -q "pixel 1200,600 has no position in the biquadratic model whose pixel maps back" <<<"$err" ||
  fail "no reason for the ERROR: $err"

# map calibrate refuses, saves nothing, and keeps the fit with --force.
ok map generate alps 45.5,5.5,48,11 --step 0.5,1 --size 1000x700
refused_sub 1 'do not determine the equirect model .*not saved; --force keeps the fit' \
  map calibrate two.xml --image alps.bmp --add 100,100,47.8,6 --add 900,100,47.8,10.5
[ -e two.xml ] && fail "map calibrate saved a refused fit"
ok map calibrate two.xml --image alps.bmp --add 100,100,47.8,6 --add 900,100,47.8,10.5 --force
contains "saved two.xml"

# ---- The conic model across the equator ----------------------------------------
# Eight capitals on a plate carrée world map of 3600 x 1800 pixels, each
# click within a pixel of the true place. The fitted cone's apex lies far
# below the map: every capital, north or south of the equator, has its
# pixel on the map's side of it, within about a pixel of its click.
cat > world.txt <<'PTS'
# X Y LAT LON: 10 pixels a degree from 90N, 180W
1823 412 48.8566 2.3522
1798 385 51.5074 -0.1278
2176 342 55.7558 37.6173
3196 544 35.6762 139.6503
1059 492 40.7128 -74.006
1217 1246 -34.6037 -58.3816
3313 1239 -33.8688 151.2093
2113 599 30.0444 31.2357
PTS
capitals=()
while read -r x y lat lon; do [ "$x" = "#" ] || capitals+=(--to-pixel "$lat,$lon"); done < world.txt
ok calib --model conic --size 3600x1800 "${capitals[@]}" world.txt
grep -qE '^  rms 0\.[0-9]+ pixels, largest 1\.[0-9]+ pixels$' <<<"$out" || fail "conic world fit: $out"
has "position 48.856600,2.352200 -> pixel 1823.38,411.30"
has "position -34.603700,-58.381600 -> pixel 1216.01,1246.05"
# Beyond the apex row the cone folds over, and beyond the pole a latitude
# means nothing: ERROR, never a far pixel or a latitude of 500000.
run calib --model conic --size 3600x1800 --quiet --to-geo 1800,5000000 --to-geo 1800,-5000000 world.txt
[ "$rc" -eq 1 ] || fail "conic beyond its apex: status $rc ($out)"
[ "$out" = $'pixel 1800,5000000 -> ERROR\npixel 1800,-5000000 -> ERROR' ] || fail "conic beyond its apex: $out"
# A far-off click is a residual larger than the image: refused.
sed 's/^1217 1246 /1217 -2500000 /' world.txt > far.txt
refused_cmd 1 'point 6 lies [0-9.]+ pixels from its fitted pixel, more than the image.s 3600 pixels' calib \
  --model equirect --size 3600x1800 far.txt

# ---- Fractional pixels -----------------------------------------------------------------
printf '0.5 0.25 52 8\n1000 0 52 14\n0 800.75 48 8\n1349.0569 800 48 16.0943414\n' > fractions.txt
ok calib --size 1400x900 fractions.txt
contains "rounded      3 fractional pixel positions to whole pixels, as a calibration holds them"
has "      1        0.5       0.25      52.000000       8.000000    -0.49    -0.01"
has "      4  1349.0569        800      48.000000      16.094341    -0.05     0.18"
grep -qE '^  rms 0\.[0-9][0-9] pixels, largest 0\.[0-9][0-9] pixels$' <<<"$out" || fail "no rms to 0.01: $out"
# The QGIS georeferencer's fractions are rounded the same way, and stored whole.
cat > frac.points <<'PTS'
mapX,mapY,pixelX,pixelY,enable,dX,dY,residual
6,47.8,100.4,-100.6,1,0,0,0
10.5,47.8,900.5,-100,1,0,0,0
6,45.7,100,-650.25,1,0,0,0
10.5,45.7,900,-650,1,0,0,0
PTS
ok calib frac.points --image alps.bmp --save frac.xml
contains "rounded      3 fractional pixel positions"
contains "wrote frac.xml (calibration of alps.bmp, 4 points, model equirect, 3 fractional pixel positions rounded to whole pixels)"
grep -qF '[47.80000,6.00000,100,101] [47.80000,10.50000,900,100] [45.70000,6.00000,100,650]' frac.xml || fail "frac.xml does not hold the whole pixel 100,101: $(cat frac.xml)"
ok map info frac.xml

# ---- Conversions: decimals, off the image, records -------------------------------------
printf '0 0 52 8\n1000 0 52 14\n0 800 48 8\n1000 800 48 14\n' > affine.txt
ok calib --quiet --size 1000x800 --to-pixel 50.0003,11.0001 --to-geo -5,-5 --to-geo 500,400 affine.txt
has "position 50.000300,11.000100 -> pixel 500.02,399.94"
has "pixel -5,-5 -> latitude 52.025000, longitude 7.970000 (off the image)"
has "pixel 500,400 -> latitude 50.000000, longitude 11.000000"
ok calib --format csv --size 1000x800 --to-geo -5,-5 --to-pixel 50,11 affine.txt
[ "$out" = $'-5,-5,52.025000,7.970000,outside\n50.000000,11.000000,500.00,400.00,' ] || fail "calib --format csv: $out"
ok calib --format tsv --size 1000x800 --to-geo 1,2 affine.txt
[ "$out" = $'1\t2\t51.990000\t8.006000\t' ] || fail "calib --format tsv: $out"
ok map locate alps.xml -5,-5 500,350
has "48.136719 5.295213 (outside the image)"
ok map locate --format csv alps.xml -5,-5 500,350
[ "$(sed -n 1p <<<"$out")" = "48.136719,5.295213,outside" ] || fail "map locate --format csv: $out"
[[ "$(sed -n 2p <<<"$out")" =~ ^[0-9.]+,[0-9.]+,$ ]] || fail "map locate --format csv, on the image: $out"
ok map pixel --format tsv alps.xml 46.75,8.25
[[ "$out" =~ ^[0-9]+$'\t'[0-9]+$'\t'$ ]] || fail "map pixel --format tsv: $out"
ok convert --format csv 48.2082 16.3738
has "33n,602065.207,5340353.594"
out=$(printf '48.2082 16.3738\n91 0\n' | "$zopgeo" convert --format tsv 2>/dev/null)
[ "$out" = $'33n\t602065.207\t5340353.594\nERROR' ] || fail "convert --format tsv from standard input: $out"
ok datum --from 183 --to 269 --format csv 51.4778 -0.0014
[[ "$out" =~ ^[0-9.]+,-[0-9.]+,[0-9.-]+$ ]] || fail "datum --format csv: $out"
refused_cmd 2 'bad --format "xml": expected plain, csv or tsv' convert --format xml 48 16

# ---- Boxes -----------------------------------------------------------------------------
ok db create isles
ok db add-town isles Suva -18.1416 178.4419
ok db add-town isles Apia -13.8333 -171.7667
ok db add-town isles Bern 46.948 7.4474
ok db list isles --bbox 6,46,9,47.5
contains "Bern"
contains "1 of 3 entries match"
ok db list isles --box 46,6,47.5,9
contains "1 of 3 entries match"
# Across the 180th meridian: west beyond east.
ok db list isles --bbox 170,-25,-165,-10
contains "Suva"
contains "Apia"
contains "2 of 3 entries match"
ok db list isles --box -25,170,-10,-165
contains "2 of 3 entries match"
refused_sub 2 'its south 47.5 lies north of its north 46' db list isles --box 47.5,6,46,9
refused_sub 2 'latitude 95 is beyond -90\.\.90' db list isles --bbox 6,46,9,95
refused_sub 2 'bad box "46,6,47" \(WEST,SOUTH,EAST,NORTH\)|expected WEST,SOUTH,EAST,NORTH' db list isles --bbox 46,6,47

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "honest fits and GIS habits work as documented"
