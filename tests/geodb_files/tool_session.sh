#!/usr/bin/env bash
# A session with `zopgeo db`: every subcommand once, the failures it must
# refuse with a clear message and a non-zero status, and at the end the
# independent reader on the database the tool wrote.
#
# usage: tool_session.sh ZOPGEO PYTHON3 CHECK_GEODB_PY WORKDIR
set -u
zopgeo=$1 python=$2 reader=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
db=$work/alps
. "$(dirname "$0")/expect.sh"

expect 0 'usage: zopgeo db'              -- "$zopgeo" db --help
for sub in create info add-town add-polygon add-blob get list search delete export check repair compact; do
  expect 0 "usage: zopgeo db $sub"       -- "$zopgeo" db "$sub" --help
done

expect 0 'created database'              -- "$zopgeo" db create "$db" --description "Alpine towns" --revision 3
expect 1 'already exists'                -- "$zopgeo" db create "$db"
expect 0 'added entry 1, ItemId 1'       -- "$zopgeo" db add-town "$db" Bern 46.948 7.4474 --altitude 540 --class 1 --date 2024-05-01
expect 0 'added entry 2, ItemId 2'       -- "$zopgeo" db add-town "$db.zopgds" Zurich 47.3769 8.5417 --class 1
expect 0 'added entry 3, ItemId 3'       -- "$zopgeo" db add-town "$db" "Cape Town" -33.92 18.42 --class 2
printf '# a lake\n46.76 7.62\n46.69, 7.72\n\n46.66\t7.82\n' > "$work/lake.txt"
expect 0 'polygon +3 points, closed'     -- "$zopgeo" db add-polygon "$db" lake Thunersee "$work/lake.txt"
out=$(printf '47.0 8.0\n47.1 8.2\n' | "$zopgeo" db add-polygon "$db" river Aare - 2>&1) || fail "polygon from stdin: $out"
grep -q 'polygon  2 points, open' <<<"$out" || fail "polygon from stdin: $out"
head -c 50000 /dev/urandom > "$work/payload.bin"
expect 0 'BLOB +50000 bytes'             -- "$zopgeo" db add-blob "$db" "$work/payload.bin" --box 46,7,47,8 --caption Payload
out=$(printf 'hello' | "$zopgeo" db add-blob "$db" - --name hello.txt 2>&1) || fail "BLOB from stdin: $out"

# A batch of towns from a file.
awk 'BEGIN { print "# generated"; for (i = 0; i < 2000; i++) printf "%.4f %.4f Town number %d\n", -60 + (i * 7 % 1300) / 10, -170 + (i * 13 % 3400) / 10, i }' > "$work/towns.txt"
expect 0 'created database'              -- "$zopgeo" db create "$work/many"
expect 0 'added 2000 towns, entries 1 to 2000' -- "$zopgeo" db add-town "$work/many" --file "$work/towns.txt" --class 4
expect 0 '2000 of 2000 entries match'    -- "$zopgeo" db list "$work/many" --class 4 --limit 3
expect 0 'Town number 1999'              -- "$zopgeo" db search "$work/many" "town number 1999"
"$python" "$reader" --strict "$work/many" > /dev/null || fail "the reader rejects the batch of towns"
printf '46.1 7.1\n' > "$work/nameless.txt"
expect 2 'expected LAT LON NAME'         -- "$zopgeo" db add-town "$work/many" --file "$work/nameless.txt"

expect 0 'entries +7'                    -- "$zopgeo" db info "$db"
expect 0 'description +Alpine towns'     -- "$zopgeo" db info "$db"
expect 0 '7 of 7 entries match'          -- "$zopgeo" db list "$db"
expect 0 '2 of 7 entries match'          -- "$zopgeo" db list "$db" --kind town --box 46,7,48,9
expect 0 '1 of 7 entries match'          -- "$zopgeo" db list "$db" --class 2
expect 0 'Cape Town'                     -- "$zopgeo" db search "$db" "c*town"
expect 1 'no entry matches'              -- "$zopgeo" db search "$db" nowhere
expect 0 '^46.69 7.72$'                  -- "$zopgeo" db get "$db" --id 4 --points
expect 0 'caption +Payload'              -- "$zopgeo" db get "$db" 6
expect 0 'wrote 50000 bytes'             -- "$zopgeo" db get "$db" 6 --out "$work/copy.bin"
cmp -s "$work/payload.bin" "$work/copy.bin" || fail "the retrieved BLOB differs from the stored file"
[ "$("$zopgeo" db get "$db" --id 7 --out -)" = hello ] || fail "BLOB to standard output"
expect 0 'dump of 7 records'             -- "$zopgeo" db export "$db" "$work/dump.txt"
grep -q Thunersee "$work/dump.txt" || fail "the dump does not name the lake"
expect 0 '^3,3,Town,"Cape Town",2,'      -- "$zopgeo" db export "$db" - --csv
expect 0 'deleted entry 1'               -- "$zopgeo" db delete "$db" 1
expect 0 'consistent'                    -- "$zopgeo" db check "$db"
expect 0 'reclaimed'                     -- "$zopgeo" db compact "$db"
expect 0 'after: +.*consistent'          -- "$zopgeo" db repair "$db"
"$python" "$reader" --strict "$db" || fail "the independent reader rejects the tool's database"

# Damage an index: check reports it, repair mends it.
printf '\x63\x00\x00\x00' | dd of="$db.zopgi1" bs=1 seek=4 conv=notrunc status=none
expect 1 'index'                         -- "$zopgeo" db check "$db"
expect 0 'consistent'                    -- "$zopgeo" db repair "$db"
"$python" "$reader" --strict "$db" || fail "the reader rejects the repaired database"

# An interrupted append leaves part of a record: repair cuts it off.
records=$(stat -c %s "$db.zopgds")
head -c 50 /dev/zero >> "$db.zopgds"
expect 1 'partial'                       -- "$zopgeo" db check "$db"
expect 0 'after: +.*consistent'          -- "$zopgeo" db repair "$db"
[ "$(stat -c %s "$db.zopgds")" = "$records" ] || fail "repair left a partial record"

# Refusals.
expect 1 'no database'                   -- "$zopgeo" db info "$work/missing"
expect 1 'no database'                   -- "$zopgeo" db add-town "$work/missing" X 1 2
[ ! -e "$work/missing.zopgds" ] || fail "a refused command created a database"
expect 2 'bad latitude'                  -- "$zopgeo" db add-town "$db" X north 2
expect 2 'expected -90 to 90'            -- "$zopgeo" db add-town "$db" X 95 2
expect 2 'unknown kind "swamp"'          -- "$zopgeo" db add-polygon "$db" swamp X "$work/lake.txt"
expect 2 'has no polygon'                -- "$zopgeo" db add-polygon "$db" town X "$work/lake.txt"
expect 1 'no entry 99'                   -- "$zopgeo" db get "$db" 99
expect 1 'no item with ItemId 1$'        -- "$zopgeo" db delete "$db" --id 1
expect 2 'unknown subcommand'            -- "$zopgeo" db frobnicate "$db"
expect 2 'bad class number'              -- "$zopgeo" db list "$db" --class 300
expect 2 'bad date'                      -- "$zopgeo" db add-town "$db" X 1 2 --date 2024-13-01
printf '46.1 7.1\n46.2 oops\n' > "$work/bad.txt"
expect 2 'line 2'                        -- "$zopgeo" db add-polygon "$db" road X "$work/bad.txt"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo db session passed"
