#!/usr/bin/env bash
# Real-shaped vector data through zopgeo, beside GDAL's ogr2ogr doing the
# same conversion in the same run (farm-bench --vs: the two take turns, and
# the ratio ours/ogr2ogr is taken pair by pair). Whole processes, start-up
# included. The data come from scripts/vector-samples.py:
#   borders  220 countries, about 1,450 rings and 107,000 vertices
#            (MultiPolygons with lakes as holes and offshore islands)
#   points   170,000 places (Point features with NAME and RANK)
# Measured:
#   1. db import of the borders (GeoJSON -> database), beside ogr2ogr
#      GeoJSON -> GeoPackage
#   2. landmarks import of the points (GeoJSON -> landmark file), beside
#      ogr2ogr GeoJSON -> GPX
#   3. db export of the borders and of the points (as towns) to a
#      GeoPackage, beside ogr2ogr GeoJSON -> GeoPackage of the same
#      features, and to GeoJSON, beside ogr2ogr GeoPackage -> GeoJSON
# Each command writes a new file (a scratch name removed first, by sh on
# both sides). Quote the medians; on a loaded machine the cpu column is
# steadier than the wall one.
# Usage: bench/vector_exchange.sh PATH-TO-ZOPGEO [RUNS]
set -euo pipefail
Z=$(realpath "$1")
RUNS=${2:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
for tool in farm-bench ogr2ogr python3; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$src/scripts/vector-samples.py" borders 220 borders.geojson
python3 "$src/scripts/vector-samples.py" points 170000 points.geojson
"$Z" db import world borders.geojson --name-field A3 2>/dev/null
"$Z" db import towns points.geojson --name-field NAME 2>/dev/null
"$Z" db export world world.gpkg --format gpkg >/dev/null
"$Z" db export towns towns.gpkg --format gpkg >/dev/null

bench() {  # TITLE OURS GDAL
  echo "== $1"
  farm-bench -n "$RUNS" --timeout 600 --vs "sh -c '$3'" -- sh -c "$2"
  echo
}
bench "import: 220 borders, GeoJSON -> database (ogr2ogr: -> GeoPackage)" \
  "rm -f in.zop*; exec $Z db import in borders.geojson --name-field A3 2>/dev/null" \
  "rm -f in.gpkg; exec ogr2ogr -f GPKG in.gpkg borders.geojson"
bench "import: 170,000 points, GeoJSON -> landmark file (ogr2ogr: -> GPX)" \
  "exec $Z landmarks import points.geojson points.xml --caption-field NAME --class-field RANK" \
  "rm -f points.gpx; exec ogr2ogr -f GPX points.gpx points.geojson -dsco GPX_USE_EXTENSIONS=YES"
bench "export: 220 borders -> GeoPackage (ogr2ogr: GeoJSON -> GeoPackage)" \
  "exec $Z db export world out.gpkg --format gpkg" \
  "rm -f b.gpkg; exec ogr2ogr -f GPKG b.gpkg borders.geojson"
bench "export: 220 borders -> GeoJSON (ogr2ogr: GeoPackage -> GeoJSON)" \
  "exec $Z db export world out.geojson --format geojson" \
  "rm -f b.geojson; exec ogr2ogr -f GeoJSON b.geojson world.gpkg border"
bench "export: 170,000 points -> GeoPackage (ogr2ogr: GeoJSON -> GeoPackage)" \
  "exec $Z db export towns outp.gpkg --format gpkg" \
  "rm -f p.gpkg; exec ogr2ogr -f GPKG p.gpkg points.geojson"
bench "export: 170,000 points -> GeoJSON (ogr2ogr: GeoPackage -> GeoJSON)" \
  "exec $Z db export towns outp.geojson --format geojson" \
  "rm -f p.geojson; exec ogr2ogr -f GeoJSON p.geojson towns.gpkg town"
