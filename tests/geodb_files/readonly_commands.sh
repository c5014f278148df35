#!/usr/bin/env bash
# The commands of `zopgeo db` that only read (info, get, list, search,
# export, check) leave every byte of a damaged database as it was: no file
# changes, none appears and none goes. They still answer, from what the
# opening mends in memory, and say what it found.
#
# usage: readonly_commands.sh ZOPGEO WORKDIR
set -u
zopgeo=$1 work=$2
rm -rf "$work" && mkdir -p "$work/db" || exit 1
db=$work/db/alps
. "$(dirname "$0")/expect.sh"

"$zopgeo" db create "$db" --description "Alpine towns" > /dev/null || exit 1
for t in "Bern 46.948 7.4474" "Zurich 47.3769 8.5417" "Thun 46.758 7.628" "Basel 47.5596 7.5886"; do
  set -- $t
  "$zopgeo" db add-town "$db" "$1" "$2" "$3" --class 1 > /dev/null || exit 1
done
printf '46.76 7.62\n46.69 7.72\n46.66 7.82\n' > "$work/lake.txt"
"$zopgeo" db add-polygon "$db" lake Thunersee "$work/lake.txt" > /dev/null || exit 1
printf 'hello' > "$work/hello.txt"
"$zopgeo" db add-blob "$db" "$work/hello.txt" --box 46,7,47,8 > /dev/null || exit 1

# The damage an opening mends: a stale index key, a missing index file, the
# last record twice (an interrupted deletion), HighestID below the largest
# ItemId and a leftover of a compaction.
printf '\x00\x00\xc8\x42' | dd of="$db.zopgi1" bs=1 seek=8 conv=notrunc status=none
rm "$db.zopgi3"
head -c 240 "$db.zopgds" | tail -c 120 >> "$db.zopgds"
printf '\x01\x00\x00\x00' | dd of="$db.zopgdd" bs=1 seek=0 conv=notrunc status=none
printf 'left over' > "$db.zopgdd.tmp"

snapshot() { (cd "$work/db" && find . -type f -printf '%p %s %T@\n' | sort && sha256sum -- * | sort); }
before=$(snapshot)

# Every command checked must leave the database as it was.
after_expect() {
  [ "$(snapshot)" = "$before" ] || fail "$* changed the database"$'\n'"$(diff <(echo "$before") <(snapshot))"
}

expect 0 'in memory only: opened read-only' -- "$zopgeo" db info "$db"
expect 0 'entries +6'                       -- "$zopgeo" db info "$db"
expect 0 'highest id +6'                    -- "$zopgeo" db info "$db"
expect 0 'Zurich'                           -- "$zopgeo" db get "$db" --id 2
expect 0 '^46.66 7.82$'                     -- "$zopgeo" db get "$db" 5 --points
expect 0 '^hello$'                          -- "$zopgeo" db get "$db" 6 --out -
expect 0 'wrote 5 bytes'                    -- "$zopgeo" db get "$db" 6 --out "$work/copy.txt"
expect 0 '6 of 6 entries match'             -- "$zopgeo" db list "$db"
expect 0 '2 of 6 entries match'             -- "$zopgeo" db list "$db" --kind town --box 46.5,7,47,8
expect 0 'Basel'                            -- "$zopgeo" db search "$db" "b*"
expect 1 'no entry matches'                 -- "$zopgeo" db search "$db" nowhere
expect 0 'dump of 6 records'                -- "$zopgeo" db export "$db" "$work/dump.txt"
expect 0 'to .*dump.gpkg'                   -- "$zopgeo" db export "$db" "$work/dump.gpkg" --format gpkg
expect 0 'to .*dump.geojson'                -- "$zopgeo" db export "$db" "$work/dump.geojson" --format geojson
expect 0 '^4,4,Town,"Basel",1,'             -- "$zopgeo" db export "$db" - --csv
expect 1 'INCONSISTENT'                     -- "$zopgeo" db check "$db"

# A writing command still mends the files: the read-only ones were not blind.
"$zopgeo" db add-town "$db" Chur 46.85 9.53 > /dev/null 2>&1 || fail "add-town after the read-only commands"
before=$(snapshot)
expect 0 'consistent'                       -- "$zopgeo" db check "$db"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo db read-only commands passed"
