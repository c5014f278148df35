#!/usr/bin/env bash
# `zopgeo db export --format gpkg|geojson`, `zopgeo db import` and
# `zopgeo landmarks export --format gpx|geojson`, checked by clients nobody
# here wrote: GDAL's ogrinfo and ogr2ogr, Python's JSON and XML readers and
# the sqlite3 shell. Bad input to the importers gives one message and leaves
# no database behind.
#
# usage: exchange_commands.sh ZOPGEO
. "$(dirname "$0")/harness.sh"
for tool in ogrinfo ogr2ogr sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

# gdal CMD ARGS...: runs a GDAL tool; status 0 and nothing on standard
# error (no warning either); sets out.
gdal() {
  out=$("$@" 2>"$work/stderr"); rc=$?
  err=$(cat "$work/stderr")
  [ "$rc" -eq 0 ] && [ -z "$err" ] || fail "$*: status $rc, standard error: $err"
}
# layer FILE LAYER COUNT EXTENT GEOMETRY: ogrinfo's summary of one layer.
layer() {
  gdal ogrinfo -ro -so "$1" "$2"
  has "Feature Count: $3"
  [ -z "$4" ] || has "Extent: $4"
  has "Geometry: $5"
}
# same_items DB1 DB2: the CSV exports agree, entry numbers aside.
same_items() {
  diff <("$zopgeo" db export "$1" - --csv | cut -d, -f2- | sort) \
       <("$zopgeo" db export "$2" - --csv | cut -d, -f2- | sort) >/dev/null ||
    fail "$1 and $2 hold different items"
}

ok db create alps --description "Alpine test"
ok db add-town alps Bern 46.948 7.4474 --altitude 540 --class 1 --date 2024-05-01
ok db add-town alps Zurich 47.3769 8.5417 --date 2024-05-01
ok db add-town alps Basel 47.5596 7.5886 --date 2024-05-01 --tag -3
printf '46.758 7.620\n46.690 7.720\n46.660 7.820\n46.680 7.870\n' > lake.txt
ok db add-polygon alps lake Thunersee lake.txt --date 2024-05-02
printf 'hello, "world"\n' > notes.txt
ok db add-blob alps notes.txt --box 46.6,7.4,47.6,8.6 --caption About --date 2024-05-03

# GeoPackage: layers, counts, extents, the spatial index, a copy by GDAL.
ok db export alps alps.gpkg --format gpkg
has "wrote 3 towns, 1 lake, 1 BLOB to alps.gpkg"
[ "$(sqlite3 alps.gpkg 'PRAGMA application_id; PRAGMA user_version')" = $'1196444487\n10300' ] ||
  fail "alps.gpkg: application_id and user_version"
gdal ogrinfo -ro -q alps.gpkg
for l in "1: town (Point)" "2: lake (Polygon)" "3: blob (Polygon)" "4: blob_content (None)" \
         "5: blob_blob_content (None)" "6: zopgeo_database (None)"; do has "$l"; done
layer alps.gpkg town 3 "(7.447400, 46.948002) - (8.541700, 47.559601)" Point
has "name: String (0.0)"
has "date: DateTime (0.0)"
layer alps.gpkg lake 1 "(7.620000, 46.660000) - (7.870000, 46.757999)" Polygon
layer alps.gpkg blob 1 "(7.400000, 46.599998) - (8.600000, 47.599998)" Polygon
layer alps.gpkg blob_content 1 "" None
gdal ogrinfo -ro -so -spat 7.5 47.3 8.6 47.6 alps.gpkg town
has "Feature Count: 2"
gdal ogrinfo -ro alps.gpkg town -where "name = 'Bern'"
has "  date (DateTime) = 2024/05/01 00:00:00+00"
has "  altitude (Real(Float32)) = 540.0"
has "  POINT (7.44740009307861 46.9480018615723)"
gdal ogr2ogr -f GPKG copy.gpkg alps.gpkg
ok db import back copy.gpkg
has "created back with 3 towns, 1 lake, 1 BLOB from 5 features of copy.gpkg"
same_items alps back
ok db get back --id 5 --out notes-back.txt
cmp -s notes.txt notes-back.txt || fail "the BLOB came back changed through the GDAL copy"

# A GeoPackage GDAL made from our GeoJSON, its layer named after a kind.
ok db export alps alps.geojson --format geojson
has "wrote 3 towns, 1 lake, 1 BLOB to alps.geojson"
gdal ogr2ogr -f GPKG gdal.gpkg alps.geojson -where "kind = 'town'" -nln town
ok db import fromgdal gdal.gpkg
has "created fromgdal with 3 towns from 3 features of gdal.gpkg"

# GeoJSON: GDAL's and Python's reading of it, and our own.
layer alps.geojson alps 5 "(7.400000, 46.600000) - (8.600000, 47.600000)" "Unknown (any)"
python3 - alps.geojson <<'PY' || fail "alps.geojson is no GeoJSON Python's JSON reader accepts"
import json, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))
assert doc['type'] == 'FeatureCollection'
f = doc['features']
assert [x['properties']['kind'] for x in f] == ['town', 'town', 'town', 'lake', 'blob'], f
assert f[0]['geometry'] == {'type': 'Point', 'coordinates': [7.4474, 46.948]}, f[0]
ring = f[3]['geometry']['coordinates'][0]
assert len(ring) == 5 and ring[0] == ring[-1], ring
assert f[2]['properties']['user_tag'] == -3
PY
ok db import fromjson alps.geojson
has "created fromjson with 3 towns, 1 lake, 1 BLOB from 5 features of alps.geojson"
same_items alps fromjson
"$zopgeo" db export alps - --format geojson | cmp -s - alps.geojson || fail "GeoJSON to standard output differs"

# Bad input: one line, and no database left behind.
printf '{"type":"FeatureCollection","features":[' > broken.geojson
refused_sub 1 'broken\.geojson" is no valid JSON: line 1, column 41: the text ends' db import x broken.geojson
sqlite3 plain.gpkg 'CREATE TABLE t (a)'
refused_sub 1 'plain\.gpkg" is no GeoPackage: it has no table gpkg_spatial_ref_sys' db import x plain.gpkg
printf 'not a database' > text.gpkg
refused_sub 1 'is no GeoPackage \(not an SQLite database\)' db import x text.gpkg
refused_sub 1 'database ".*alps" exists already' db import alps alps.gpkg
refused_sub 1 'no such file' db import x absent.gpkg
refused_sub 2 'unknown export format "kml"' db export alps x.kml --format kml
refused_sub 2 'a GeoPackage is written to a file' db export alps - --format gpkg
refused_sub 2 'unknown import format "csv"' db import x alps.gpkg --format csv
ls x.* x 2>/dev/null && fail "a refused import left files behind: $(ls x.*)"

# Landmarks: GPX waypoints and GeoJSON points.
printf '47.074999999999996,12.694,3798,Großglockner\n46.5,7.9,4158,Jungfrau & "Mönch" <4k>\n' > peaks.csv
ok landmarks import peaks.csv peaks.xml --symbol Triangle
ok landmarks export peaks.xml peaks.gpx --format gpx
has "wrote 2 landmarks to peaks.gpx"
layer peaks.gpx waypoints 2 "(7.900000, 46.500000) - (12.694000, 47.075000)" Point
gdal ogrinfo -ro peaks.gpx waypoints
has '  name (String) = Jungfrau & "Mönch" <4k>'
has "  sym (String) = Triangle"
has "  ele (Real) = 3798"
python3 - peaks.gpx <<'PY' || fail "peaks.gpx is no GPX 1.1 file Python's XML parser reads"
import sys, xml.etree.ElementTree as ET
ns = {'g': 'http://www.topografix.com/GPX/1/1'}
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == '{http://www.topografix.com/GPX/1/1}gpx' and root.get('version') == '1.1'
w = root.findall('g:wpt', ns)
assert [x.get('lat') for x in w] == ['47.074999999999996', '46.5'], w
assert w[0].find('g:name', ns).text == 'Großglockner' and w[0].find('g:sym', ns).text == 'Triangle'
PY
ok landmarks export peaks.xml peaks.geojson --format geojson
has "wrote 2 landmarks to peaks.geojson"
layer peaks.geojson peaks 2 "(7.900000, 46.500000) - (12.694000, 47.075000)" "3D Point"
gdal ogrinfo -ro peaks.geojson peaks
has "  caption (String) = Großglockner"
has "  symbol (String) = Triangle"
ok landmarks export peaks.xml -
has "47.07500000,12.69400000,3798.000,Großglockner"
refused_sub 2 'unknown format "kml": expected csv, gpx or geojson' landmarks export peaks.xml x.kml --format kml

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo exchanges with GDAL"
