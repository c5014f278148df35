#!/usr/bin/env bash
# When one machine is not enough: our GeoPackage loaded into PostGIS with
# GDAL's ogr2ogr, and a box query there (ST_Intersects) returns the same
# ItemIds as ListInBox (`zopgeo db list --box`) on the database.
#
# A PostgreSQL server with PostGIS is started in a scratch directory,
# listening on a socket there only (no TCP), run by the user postgres when
# this runs as root (the server refuses root), and stopped at the end. The
# test is skipped (status 77) with a message only where the server cannot
# be had: no PostgreSQL or PostGIS installed, or the server does not start.
#
# usage: postgis_commands.sh ZOPGEO SAMPLES.py
. "$(dirname "$0")/harness.sh"
samples=$(realpath "$2")
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in ogr2ogr python3; do command -v "$tool" >/dev/null || skip "$tool is missing"; done
ogrinfo --formats 2>/dev/null | grep -q PostgreSQL || skip "GDAL has no PostgreSQL driver"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] || skip "no PostgreSQL server installed (postgresql)"
pgshare=$("$pgbin/pg_config" --sharedir 2>/dev/null)
[ -f "$pgshare/extension/postgis.control" ] || skip "no PostGIS installed (postgresql-NN-postgis-3)"

# The server's directory, which its user must reach.
pgdir=$(mktemp -d /tmp/zopgeo-postgis.XXXXXX) || exit 1
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || skip "running as root and there is no user postgres to run the server"
  chown postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
started=0
cleanup() {
  [ "$started" -eq 1 ] && "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$pgdir" "$work"
}
trap cleanup EXIT
port=54329
"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U zop --no-sync >"$pgdir/initdb.log" 2>&1 ||
  skip "initdb failed: $(tail -n 3 "$pgdir/initdb.log")"
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w -t 60 \
  -o "-k $pgdir -c listen_addresses= -p $port -c fsync=off" start >/dev/null 2>&1 ||
  skip "the server did not start: $(tail -n 3 "$pgdir/server.log" 2>/dev/null)"
started=1
psql_() { psql -X -q -A -t -h "$pgdir" -p "$port" -U zop -v ON_ERROR_STOP=1 "$@"; }
psql_ -d postgres -c "CREATE DATABASE atlas" || fail "CREATE DATABASE"
psql_ -d atlas -c "CREATE EXTENSION postgis" || fail "CREATE EXTENSION postgis"

# Borders with holes and islands, and towns, in one database.
python3 "$samples" borders 40 borders.geojson
python3 "$samples" points 2000 places.geojson
python3 - borders.geojson places.geojson <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))
for f in json.load(open(sys.argv[2]))['features']:
    f['properties'] = {'A3': f['properties']['NAME']}
    b['features'].append(f)
json.dump(b, open('world.geojson', 'w'))
PY
run db import world world.geojson --name-field A3
[ "$rc" -eq 0 ] || fail "db import: $err"
ok db export world world.gpkg --format gpkg
ogr2ogr -f PostgreSQL "PG:host=$pgdir port=$port user=zop dbname=atlas" world.gpkg \
  -preserve_fid -lco FID=fid -lco GEOMETRY_NAME=geom 2>"$work/ogr.err" || fail "ogr2ogr -f PostgreSQL: $(cat "$work/ogr.err")"
[ "$(psql_ -d atlas -c 'SELECT count(*) FROM border')" = 40 ] || fail "PostGIS holds not 40 borders"
[ "$(psql_ -d atlas -c 'SELECT count(*) FROM town')" = 2000 ] || fail "PostGIS holds not 2000 towns"

# ItemIds of the items whose box meets S,W,N,E: each ring of a border (its
# item in item_ids, in the order of the rings) and each town.
postgis_ids() {
  local box="ST_MakeEnvelope($2, $1, $4, $3, 4326)"
  psql_ -d atlas <<SQL
WITH polygons AS (SELECT fid, item_ids, d.path[1] AS p, d.geom FROM border, ST_Dump(geom) AS d),
rings AS (SELECT fid, item_ids, p, r.path[1] AS r, r.geom FROM polygons, ST_DumpRings(polygons.geom) AS r),
numbered AS (SELECT fid, item_ids, geom, row_number() OVER (PARTITION BY fid ORDER BY p, r) AS k FROM rings)
SELECT CASE WHEN item_ids IS NULL THEN fid ELSE split_part(item_ids, ',', k::int)::int END
  FROM numbered WHERE ST_Intersects(ST_Envelope(geom), $box)
UNION ALL SELECT fid FROM town WHERE ST_Intersects(geom, $box)
ORDER BY 1;
SQL
}
for box in "-40,-60,10,30" "20,-180,60,-100" "-80,100,80,180" "-5,-5,5,5"; do
  IFS=, read -r s w n e <<<"$box"
  run db list world --box "$box"
  ours=$(awk '$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ { print $2 }' <<<"$out" | sort -n)
  theirs=$(postgis_ids "$s" "$w" "$n" "$e")
  [ -n "$ours" ] || [ "$box" = "-5,-5,5,5" ] || fail "box $box: ListInBox found nothing"
  [ "$ours" = "$theirs" ] ||
    fail "box $box: ListInBox and PostGIS differ: $(diff <(echo "$ours") <(echo "$theirs") | head -n 6)"
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "PostGIS finds the same items as ListInBox"
