#!/usr/bin/env bash
# Runs every shell example of README.md, as written there, in a scratch
# directory and checks each against the output the README shows: exit status
# 0 for all, and the exact lines given in its comments or output blocks;
# then `zopgeo demo` and the files the README says it writes.
# A README example this script does not know is a failure too, so that a new
# example gets its check here.
#
# usage: readme_commands.sh ZOPGEO SOURCE_DIR
set -u
zopgeo=$(realpath "$1") src=$(realpath "$2")
readme=$src/README.md
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The examples call `zopgeo` and `python3 tests/...` as a reader would from
# the top of a checkout with the tool on its PATH.
mkdir -p "$work/bin" && ln -s "$zopgeo" "$work/bin/zopgeo" && ln -s "$src/tests" "$work/tests"
export PATH=$work/bin:$PATH
cd "$work" || exit 1

# The input files the examples name: three towns, a small "photo", a landmark list and the
# calibration points (taken from the README itself, below).
printf '46.7580 7.6280 Thun\n47.1368 7.2468 Biel\n47.5596 7.5886 Basel\n' > towns.txt
head -c 100 /dev/zero > photo.jpg
printf '46.948 7.4474 crossbox Bern\n46.5775 7.9853 triangle Jungfrau\n' > landmarks.txt
# Country borders and places of real shape (scripts/vector-samples.py), and a
# GeoPackage of the borders whose layer GDAL calls "countries".
python3 "$src/scripts/vector-samples.py" borders 3 countries.geojson
python3 "$src/scripts/vector-samples.py" points 40 places.geojson
ogr2ogr -f GPKG -nln countries countries.gpkg countries.geojson
printf 'name,category,element,size,colorfg,colorbg,transp,dir,leng\nSummit,1,Triangle,7,00000000,000000FF,FALSE,0,0\n"Hut ""Alpina""",2,Square,5,00004080,0080FFFF,TRUE,0,0\n' > palette.csv

# What each example must print: every listed line exactly, in this order
# (lines separated by \n); an empty entry checks the exit status only.
declare -A want=(
  ['zopgeo convert 48.2082 16.3738']='33n 602065.207 5340353.594'
  ['zopgeo convert --from utm --to geo 33n 601000 5340000']='48.20519007 16.35938232'
  ['zopgeo convert --to ecef --ellipsoid gelAiry30 51.4778 -0.0014 45']='3980222.092 -97.255 4966495.860'
  ['zopgeo convert --to utmups 86 10']='n 2077146.403 1562481.006'
  ["printf '40 -105\\n-33.8688 151.2093\\n' | zopgeo convert"]=$'13n 500000.000 4427757.219\n56s 334368.634 6250948.345'
  ['zopgeo convert --format csv 48.2082 16.3738']='33n,602065.207,5340353.594'
  ['zopgeo datum --list "great britain"']='183  ORDNANCE GB 1936                   GB - Great Britain                   gelAiry30         7 parameters'
  ['zopgeo datum --from 183 --to 269 51.4778 -0.0014']='51.47831578 -0.00301943 45.915'
  ['zopgeo ellipsoids clarke']=' 5  gelClrk66         Clarke 1866                          6378206.4000  6356583.800000  294.978698214 0.0067686580'
  ['zopgeo countries ch']=$'China                             ch   cn  chn    35.00   105.00  Beijing               39.9075  116.3972    49\nSwitzerland                       sz   ch  che    47.00     8.00  Bern                  46.9482    7.4457   513'
  ['zopgeo db create alps --description "Alpine towns"']='created database alps (alps.zopgds, .zopgdd, .zopgi0 .. .zopgi4)'
  ['zopgeo db add-town alps Bern 46.948 7.4474 --altitude 540 --class 1 --date 2024-05-01']='added entry 1, ItemId 1'
  ['zopgeo db add-town alps --file towns.txt --class 2']='added 3 towns, entries 2 to 4'
  ["printf '46.76 7.62\\n46.69 7.72\\n46.66 7.82\\n' | zopgeo db add-polygon alps lake Thunersee"]=$'added entry 5, ItemId 5\n  polygon  3 points, closed, at byte 260'
  ['zopgeo db add-blob alps photo.jpg --box 46.9,7.4,47.0,7.5 --caption "Bern"']=$'added entry 6, ItemId 6\n  BLOB     100 bytes, at byte 284'
  ['zopgeo db info alps']=$'description  Alpine towns\nentries      6\n  Town       4\n  Lake       1\n  BLOB       1\ndata file    1408 bytes, 0 of them unreferenced (zopgeo db compact reclaims them)'
  ['zopgeo db get alps --id 5 --points']=$'entry 5: ItemId 5, Lake "Thunersee"\n  box      46.66000° N .. 46.76000° N, 7.62000° E .. 7.82000° E'
  ['zopgeo db list alps --kind town --class 1 --box 46,6,47.5,9']=$'     1       1  Town          1  Bern\n1 of 6 entries match'
  ['zopgeo db list alps --bbox 6,46,9,47.5']=$'     1       1  Town          1  Bern\n5 of 6 entries match'
  ['zopgeo db search alps "b*n" --kind town']='     1       1  Town          1  Bern'
  ['zopgeo db delete alps --id 6']=''
  ['zopgeo db export alps dump.txt']='wrote the dump of 5 records to dump.txt'
  ['zopgeo db export alps alps.gpkg --format gpkg']='wrote 4 towns, 1 lake to alps.gpkg'
  ['zopgeo db export alps alps.geojson --format geojson']='wrote 4 towns, 1 lake to alps.geojson'
  ['zopgeo db import alps-copy alps.gpkg']='created alps-copy with 4 towns, 1 lake from 5 features of alps.gpkg'
  ['zopgeo db import borders countries.geojson --name-field A3']='created borders with 10 borders from 3 features of countries.geojson'
  ['zopgeo db import borders2 countries.gpkg --layer countries --kind border']='created borders2 with 10 borders from 3 features of countries.gpkg'
  ['zopgeo landmarks import places.geojson places.xml --caption-field NAME --class-field RANK']='wrote 40 landmarks to places.xml'
  ['zopgeo db check alps']='alps: consistent'
  ['zopgeo db repair alps']=$'before: consistent\nafter:  consistent'
  ['zopgeo db compact alps']='data file 1408 -> 284 bytes (1124 reclaimed)'
  ['zopgeo db list alps --wait 30']='5 of 5 entries match'
  ['ZOPGEO_CODEPAGE=utf-8 zopgeo db create world']='created database world (world.zopgds, .zopgdd, .zopgi0 .. .zopgi4)'
  ['ZOPGEO_CODEPAGE=utf-8 zopgeo db add-town world Москва 55.75 37.62']='added entry 1, ItemId 1'
  ['ZOPGEO_CODEPAGE=utf-8 zopgeo db search world "Моск"']='     1       1  Town          0  Москва'
  ['python3 tests/geodb_files/check_geodb.py --strict --summary alps']='alps: consistent (0 errors, 0 warnings)'
  ['zopgeo map generate alps 45.5,5.5,48,11 --step 0.5,1 --size 1000x700']=$'wrote alps.bmp (1000 x 700 pixels, graticule every 0.5 degrees of latitude and 1 degree of longitude)\nwrote alps.xml (9 calibration points, model biquadratic, 446.17 m/pixel)'
  ['zopgeo map generate world -80,-180,80,180 --step 20,30 --size 2700x1350']='wrote world.xml (9 calibration points, model biquadratic, 15179.60 m/pixel)'
  ['zopgeo map info world.xml --max-pixels 4000000']='image        world.bmp'
  ['zopgeo map render world.xml overview.png --magnify 0.25 --size 675x338']='wrote overview.png (675 x 338 pixels, magnification 0.250, map pixel 1350,675 in the centre)'
  ['zopgeo map info alps.xml']=$'caption      Map generated by DEreVuv\nimage        alps.bmp\nmodel        biquadratic, 9 points, image 1000 x 700 pixels\n  rms 0.00 pixels, largest 0.00 pixels\nquality      0.00 pixels in x, 0.00 pixels in y'
  ['zopgeo map locate alps.xml 30,670 500,350']=$'45.500000 5.500000\n46.750000 8.250000'
  ['zopgeo map locate alps.xml -5,-5 --format csv']='48.136719,5.295213,outside'
  ['zopgeo map pixel alps.xml 46.948,7.4474']='363 299'
  ['cp alps.bmp scan.bmp']=''
  ['zopgeo map calibrate scan.xml --image scan.bmp --add 115,542,46,6 --add 799,542,46,10 --add 115,158,47.5,6']=$'added point 115,158  47.500000 6.000000\nmodel        equirect, 3 points, image 1000 x 700 pixels\nsaved scan.xml (id "map", image scan.bmp)'
  ['zopgeo map calibrate scan.xml --add 799,158,47.5,10 --remove 120,160 --add 116,159,47.5,6 --model conic']=$'removed point 115,158  47.500000 6.000000\nadded point 799,158  47.500000 10.000000\nadded point 116,159  47.500000 6.000000\nmodel        conic, 4 points, image 1000 x 700 pixels\nsaved scan.xml (id "map", image scan.bmp)'
  ['zopgeo map resize alps.xml 0.5 --output alps-half.xml']=$'resized alps.bmp from 1000 x 700 to 500 x 350 pixels\nwrote alps-half.jpg and alps-half.xml'
  ['zopgeo map rename scan.xml western']='renamed scan.bmp to western.bmp; scan.xml names western.bmp'
  ['zopgeo map render alps.xml bern.png --centre 46.948,7.4474 --magnify 1.5 --overlay graticule --landmarks landmarks.txt --highlight 1']='wrote bern.png (800 x 600 pixels, magnification 1.500, map pixel 363,299 in the centre, 2 landmarks)'
  ['zopgeo map render alps.xml alps-grid.png --magnify 0.5 --overlay graticule --labels']='wrote alps-grid.png (800 x 600 pixels, magnification 0.500, map pixel 500,350 in the centre)'
  ['zopgeo calib alps.xml --model equirect --world-file alps.bpw --vrt alps.vrt']=$'wrote alps.bpw (world file, EPSG:4326, exact)\nwrote alps.prj (coordinate system of the world file, EPSG:4326, WKT)\nwrote alps.bmp.aux.xml (coordinate system of the image for GDAL)\nwrote alps.vrt (GDAL VRT over alps.bmp, 9 ground control points, EPSG:4326)'
  ['zopgeo calib scan.xml --world-file western.bpw']='wrote western.bpw (world file, EPSG:4326, least-squares affine approximation, largest residual 0.73 pixels at pixel 1000,700)'
  ['zopgeo calib alps.xml --qgis-points alps.points']='wrote alps.points (QGIS ground control points, 9 points, EPSG:4326)'
  ['zopgeo calib alps.points --image alps.bmp --model biquadratic --save alps2.xml']='wrote alps2.xml (calibration of alps.bmp, 9 points, model biquadratic)'
  ['zopgeo symbols import palette.csv palette.xml --id alpine']='wrote 2 symbols to palette.xml (id "alpine")'
  ['zopgeo symbols list palette.xml --id ALPINE']=$'2 symbols\n    1  Triangle         7  00000000  000000FF  no         0     0         1  Summit\n    2  Square           5  00004080  0080FFFF  yes        0     0         2  Hut "Alpina"'
  ['zopgeo symbols export palette.xml --output copy.csv']='wrote 2 symbols to copy.csv'
  ["printf '45.8326,6.8652,4808,Mont Blanc\\n45.9763,7.6586,4478,Matterhorn\\n' | zopgeo landmarks import - peaks.xml --symbol Triangle"]='wrote 2 landmarks to peaks.xml'
  ['zopgeo landmarks list peaks.xml']=$'2 landmarks\n    1    45.832600     6.865200    4808.0 m  class   0  Triangle                       Mont Blanc'
  ['zopgeo landmarks export peaks.xml peaks.csv']=''
  ['zopgeo landmarks export peaks.xml peaks.gpx --format gpx']='wrote 2 landmarks to peaks.gpx'
  ['zopgeo landmarks export peaks.xml peaks.geojson --format geojson']='wrote 2 landmarks to peaks.geojson'
  ['zopgeo landmarks render alps.xml peaks.xml peaks.png --longest 600']='rendered 2 landmarks onto alps.xml (600 x 420) into peaks.png'
  ['zopgeo landmarks render alps.xml peaks.xml peaks.png --labels-out labels.geojson']='rendered 2 landmarks onto alps.xml (1000 x 700) into peaks.png'
  ['zopgeo landmarks render alps.xml peaks.xml peaks.png --captioned-only']='rendered 2 landmarks onto alps.xml (1000 x 700) into peaks.png'
  ['zopgeo map render alps.xml towns.png --landmarks landmarks.txt --labels part']='wrote towns.png (800 x 600 pixels, magnification 1.000, map pixel 500,350 in the centre, 2 landmarks)'
  ['mkdir shelf']=''
  ['zopgeo map generate shelf/alps 45.5,5.5,48,11 --step 0.5,1 --size 1000x700']='wrote shelf/alps.xml (9 calibration points, model biquadratic, 446.17 m/pixel)'
  ['zopgeo map generate shelf/bern 46.5,7,47.3,8 --step 0.2,0.2 --size 1000x700']='wrote shelf/bern.xml (9 calibration points, model biquadratic, 80.91 m/pixel)'
  ['zopgeo atlas list shelf']=$'  1      446.17 m/pixel  45.3828..48.1172 N  5.3245..11.1755 E  "Map generated by DEreVuv" alps.xml\n  2       80.91 m/pixel  46.4625..47.3375 N  6.9681..8.0319 E  "Map generated by DEreVuv" bern.xml'
  ['zopgeo atlas pick shelf 46.948,7.4474 300']=$'zoom in    2       80.91 m/pixel  46.4625..47.3375 N  6.9681..8.0319 E  "Map generated by DEreVuv" bern.xml\nzoom out   1      446.17 m/pixel  45.3828..48.1172 N  5.3245..11.1755 E  "Map generated by DEreVuv" alps.xml'
  ['zopgeo atlas render shelf 46.948,7.4474 100 alps-atlas.png --out']=$'map   1      446.17 m/pixel  45.3828..48.1172 N  5.3245..11.1755 E  "Map generated by DEreVuv" alps.xml\nwrote alps-atlas.png (480 x 320, centred on 46.948000,7.447400, 1 other map outlined)'
)
# Lines that must not appear (the search finds Bern, not Biel or Basel).
declare -A unwanted=(
  ['zopgeo db search alps "b*n" --kind town']='Basel'
)

# check CMD OUTPUT STATUS: the status and the wanted lines, in order.
check() {
  local cmd=$1 out=$2 rc=$3
  [ "$rc" -eq 0 ] || { fail "$cmd: exit status $rc"$'\n'"$out"; return; }
  local rest=$out line
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    # Drop everything up to and including the first whole line equal to it.
    local found=0 kept='' l
    while IFS= read -r l; do
      if [ "$found" -eq 0 ] && [ "$l" = "$line" ]; then found=1; continue; fi
      [ "$found" -eq 1 ] && kept+=$l$'\n'
    done <<<"$rest"
    if [ "$found" -eq 0 ]; then fail "$cmd: no line (in order) \"$line\""$'\n'"$out"; return; fi
    rest=$kept
  done <<<"${want[$cmd]}"
  if [ -n "${unwanted[$cmd]:-}" ] && grep -qF -- "${unwanted[$cmd]}" <<<"$out"; then
    fail "$cmd: unexpected \"${unwanted[$cmd]}\""$'\n'"$out"
  fi
}

# Examples whose README comment is their output line.
declare -A comment_is_output=(
  ['zopgeo convert 48.2082 16.3738']=1
  ['zopgeo convert --from utm --to geo 33n 601000 5340000']=1
  ['zopgeo datum --from 183 --to 269 51.4778 -0.0014']=1
  ['zopgeo map pixel alps.xml 46.948,7.4474']=1
  ['zopgeo map locate alps.xml -5,-5 --format csv']=1
  ['zopgeo symbols import palette.csv palette.xml --id alpine']=1
)

# The ```sh blocks of the shell sections: "command<TAB>comment" a line, the
# comment being what follows "  # ".
mapfile -t examples < <(awk '
  /^## / { section = $0; next }
  /^```sh/ { inblock = (section ~ /Geodesy from the shell|The geographic database|Maps from the shell|Atlases from the shell/); next }
  /^```/ { inblock = 0; next }
  inblock && NF {
    comment = ""
    if (match($0, /[ \t][ \t]+# /)) { comment = substr($0, RSTART + RLENGTH); $0 = substr($0, 1, RSTART - 1) }
    sub(/[ \t]+$/, ""); print $0 "\t" comment
  }
' "$readme")
[ "${#examples[@]}" -ge 20 ] || fail "found only ${#examples[@]} shell examples in README.md"

seen=0
for example in "${examples[@]}"; do
  cmd=${example%%$'\t'*} comment=${example#*$'\t'}
  if [ -z "${want[$cmd]+known}" ]; then fail "README example without a check here: $cmd"; continue; fi
  if [ -n "${comment_is_output[$cmd]:-}" ] && [ "$comment" != "${want[$cmd]}" ]; then
    fail "$cmd: README comment \"$comment\", the tool prints \"${want[$cmd]}\""
  fi
  out=$(bash -c "$cmd" 2>&1 </dev/null); rc=$?
  check "$cmd" "$out" "$rc"
  seen=$((seen + 1))
done
[ "$seen" -eq "${#want[@]}" ] || fail "ran $seen of the ${#want[@]} checked examples: README.md lost some"

# Files the examples promise.
[ -s peaks.png ] || fail "landmarks render wrote no peaks.png"
grep -q '"text":"Matterhorn"' labels.geojson || fail "landmarks render --labels-out wrote no caption of the peaks"
grep -qxF '45.97630000,7.65860000,4478.000,Matterhorn' peaks.csv || fail "peaks.csv lacks the Matterhorn: $(cat peaks.csv)"
for ext in zopgds zopgdd zopgi0 zopgi1 zopgi2 zopgi3 zopgi4; do
  [ -f "alps.$ext" ] || fail "db create made no alps.$ext"
done
[ "$(head -c 8 alps-atlas.png 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "zopgeo atlas render wrote no PNG file alps-atlas.png"
grep -q 'Records: 5' dump.txt || fail "dump.txt has no \"Records: 5\""
out=$(zopgeo db export alps - --csv 2>&1) || fail "db export alps - --csv: $out"
grep -q '^entry,item_id,kind,name,' <<<"$out" || fail "db export - --csv: no CSV header"$'\n'"$out"
cmp -s copy.csv palette.csv || fail "symbols export wrote a copy.csv that differs from palette.csv"

# The calibration block: the points file after "$ cat points.txt", the
# command after the next "$ ", and every output line shown except "...".
awk '
  /^## / { section = $0; next }
  section ~ /Map calibration/ && /^```/ { if (inblock) exit; inblock = 1; next }
  inblock { print }
' "$readme" > calib-block.txt
awk '/^\$ cat points.txt/ { on = 1; next } /^\$ / { on = 0 } on' calib-block.txt > points.txt
calib_cmd=$(sed -n 's/^\$ \(zopgeo calib .*\)$/\1/p' calib-block.txt)
calib_want=$(awk '/^\$ zopgeo calib/ { on = 1; next } on && $0 !~ /^ *\.\.\.$/' calib-block.txt)
if [ -z "$calib_cmd" ] || [ "$(grep -c . points.txt)" -lt 4 ] || [ -z "$calib_want" ]; then
  fail "no calibration example (points, command and output) found in README.md"
else
  want[$calib_cmd]=$calib_want
  out=$(bash -c "$calib_cmd" 2>&1 </dev/null); rc=$?
  check "$calib_cmd" "$out" "$rc"
fi

# `zopgeo demo` writes canvas.png, mapcontrol-view.png, alps.png and alps-landmarks.png among its files;
# a second run over the same directory works as well as the first.
for run in first second; do
  out=$(zopgeo demo --dir demo 2>"$work/demo-stderr"); rc=$?
  [ "$rc" -eq 0 ] || fail "zopgeo demo ($run run): exit status $rc: $(cat "$work/demo-stderr")"
  [ -s "$work/demo-stderr" ] && fail "zopgeo demo ($run run) wrote to standard error: $(cat "$work/demo-stderr")"
  [[ "$out" == *"demo finished; files are in demo" ]] || fail "zopgeo demo ($run run) did not finish"
done
for png in canvas.png mapcontrol-view.png alps.png alps-landmarks.png; do
  [ "$(head -c 8 "demo/$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "zopgeo demo wrote no PNG file demo/$png"
done

# Every picture the README shows is a PNG file of the repository.
for pic in $(grep -oE '\]\(docs/[^)]+\.png\)' "$readme" | sed 's/^](//; s/)$//'); do
  [ "$(head -c 8 "$src/$pic" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "README.md shows $pic, which is no PNG file of the repository"
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all README shell examples agree with zopgeo"
