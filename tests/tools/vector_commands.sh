#!/usr/bin/env bash
# Real-shaped vector data through `zopgeo db import`/`db export` and
# `zopgeo landmarks import`, checked by GDAL's ogrinfo and ogr2ogr: country
# borders with lakes as holes and offshore islands (MultiPolygons), made by
# scripts/vector-samples.py, go in and come out with the same polygons,
# rings and points; a GeoPackage layer GDAL names "countries" is read with
# --layer; every export is read by ogrinfo without a warning; bad input
# gets one line naming the place and leaves nothing behind.
#
# usage: vector_commands.sh ZOPGEO SAMPLES.py
. "$(dirname "$0")/harness.sh"
samples=$(realpath "$2")
for tool in ogrinfo ogr2ogr python3; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

# gdal CMD ARGS...: status 0 and nothing on standard error (no warning).
gdal() {
  out=$("$@" 2>"$work/stderr"); rc=$?
  err=$(cat "$work/stderr")
  [ "$rc" -eq 0 ] && [ -z "$err" ] || fail "$*: status $rc, standard error: $err"
}
# same_shapes A.geojson NAME_A B.geojson NAME_B: the same features by name,
# each with the same polygons, rings (or lines, points) and points, the
# coordinates equal in single precision.
same_shapes() {
  python3 - "$@" <<'PY' || fail "$1 and $3 hold different shapes"
import json, struct, sys
def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]
def shapes(path, name):
    out = {}
    for f in json.load(open(path, encoding='utf-8'))['features']:
        g = f['geometry']
        t, c = g['type'], g['coordinates']
        if t == 'Polygon': t, c = 'MultiPolygon', [c]
        if t == 'LineString': t, c = 'MultiLineString', [c]
        if t == 'Point': t, c = 'MultiPoint', [c]
        def norm(x):
            return [norm(y) for y in x] if isinstance(x[0], list) else [f32(x[0]), f32(x[1])]
        out[f['properties'][name]] = (t, norm(c))
    return out
a, b = shapes(sys.argv[1], sys.argv[2]), shapes(sys.argv[3], sys.argv[4])
assert sorted(a) == sorted(b), (len(a), len(b))
for k in a:
    assert a[k] == b[k], k
PY
}

python3 "$samples" borders 24 borders.geojson
run db import world borders.geojson --name-field A3
[ "$rc" -eq 0 ] || fail "db import world: status $rc: $err"
has "created world with 158 borders from 24 features of borders.geojson"
[ "$err" = "zopgeo db import: 2 properties went into no field of the items: ADMIN, POP_EST" ] ||
  fail "the properties that went into no field: $err"

# Out again: GeoPackage and GeoJSON, read by GDAL without a warning.
ok db export world world.gpkg --format gpkg
gdal ogrinfo -ro -so world.gpkg border
has "Geometry: Multi Polygon"
has "Feature Count: 24"
gdal ogrinfo -ro -al world.gpkg border -where "name = 'AAA'"
contains "date (DateTime) = (null)"
ok db export world world.geojson --format geojson
gdal ogrinfo -ro -so world.geojson world
has "Feature Count: 24"
gdal ogr2ogr -f GeoJSON fromgpkg.geojson world.gpkg border
same_shapes borders.geojson A3 fromgpkg.geojson name
same_shapes borders.geojson A3 world.geojson name

# A GeoPackage GDAL made, its layer named "countries": --layer reads it.
gdal ogr2ogr -f GPKG -nln countries gdal.gpkg borders.geojson
run db import fromgdal gdal.gpkg --layer countries --name-field A3
has "created fromgdal with 158 borders from 24 features of gdal.gpkg"
ok db export fromgdal back.gpkg --format gpkg
gdal ogr2ogr -f GeoJSON back.geojson back.gpkg border
same_shapes borders.geojson A3 back.geojson name
run db import towns gdal.gpkg --layer countries --kind town
[ "$rc" -eq 1 ] && grep -q 'is a town, whose geometry must be a Point or a MultiPoint, not a MultiPolygon' <<<"$err" ||
  fail "--kind town on polygons: status $rc, $err"

# Bad input: one line naming the place, and no database left behind.
feature() { printf '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":%s}]}' "$1"; }
feature '{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1]]]}' > open.geojson
refused_sub 1 'open\.geojson": feature 1, ring 1 does not close \(its last position is not its first\)' db import x open.geojson
feature '{"type":"Polygon","coordinates":[[[0,0],[9,0],[9,9],[0,0]],[[20,20],[21,20],[21,21],[20,20]]]}' > hole.geojson
refused_sub 1 'hole\.geojson": feature 1, ring 2: the hole lies outside its polygon' db import x hole.geojson
feature '{"type":"MultiPoint","coordinates":[[0,0],[1,"x"]]}' > nan.geojson
refused_sub 1 'nan\.geojson": feature 1, point 2: the latitude is a string, not a number' db import x nan.geojson
cp gdal.gpkg curve.gpkg
python3 - curve.gpkg <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("UPDATE gpkg_geometry_columns SET geometry_type_name = 'CURVEPOLYGON'")
c.commit()
PY
refused_sub 1 'curve\.gpkg": feature table "countries" holds geometries of type CURVEPOLYGON, which are not read' \
  db import x curve.gpkg
refused_sub 1 'has no feature table "nations"; it has countries' db import x gdal.gpkg --layer nations
refused_sub 2 '--kind blob: features become towns or items of a polygon kind' db import x borders.geojson --kind blob
ls x.* 2>/dev/null && fail "a refused import left files behind: $(ls x.*)"

# Landmarks from GeoJSON points and GPX waypoints.
python3 "$samples" points 500 places.geojson
run landmarks import places.geojson places.xml --caption-field NAME --class-field RANK
has "wrote 500 landmarks to places.xml"
[ -z "$err" ] || fail "landmarks import places.geojson: $err"
ok landmarks list places.xml
has "500 landmarks"
contains "Place 499"
python3 "$samples" gpx 300 places.gpx
ok landmarks import places.gpx waypoints.xml --class-field type
has "wrote 300 landmarks to waypoints.xml"
ok landmarks export waypoints.xml waypoints.gpx --format gpx
gdal ogrinfo -ro -so waypoints.gpx waypoints
has "Feature Count: 300"
run landmarks import borders.geojson none.xml
has "wrote 0 landmarks to none.xml"
[ "$err" = "zopgeo landmarks import: 24 features of other geometries than points left out" ] ||
  fail "landmarks import of borders: $err"
refused_sub 2 'places\.geojson: feature 1: the class field "NAME" holds "Place 0", not a class 0\.\.255' \
  landmarks import places.geojson bad.xml --class-field NAME

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "vector data in and out, read by GDAL"
