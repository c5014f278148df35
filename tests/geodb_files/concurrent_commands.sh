#!/usr/bin/env bash
# Several `zopgeo db` commands on one database at once take turns:
#  - four loops of 50 add-town each, started together on one database, store
#    all 200 towns under 200 distinct ItemIds, and the files are consistent;
#  - `db check`, run over and over while they write, always finds the files
#    consistent (a reader waits for a writer);
#  - the lock is an flock() lock on the record file: util-linux flock(1)
#    holding it keeps the commands out (writers from a shared lock, everyone
#    from an exclusive one) for --wait SECONDS, with a message naming the
#    database, and they go ahead once it is dropped.
#
# usage: concurrent_commands.sh ZOPGEO WORKDIR
set -u
zopgeo=$1 work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
db=$work/alps
. "$(dirname "$0")/expect.sh"

"$zopgeo" db create "$db" > /dev/null || exit 1

# The writers, and a checker that runs until they are done.
writers=()
for p in 1 2 3 4; do
  (
    for i in $(seq 1 50); do
      "$zopgeo" db add-town "$db" "P$p-$i" "46.$p" "7.$i" --wait 60 > /dev/null || echo "add-town P$p-$i failed"
    done
  ) > "$work/writer$p.log" 2>&1 &
  writers+=($!)
done
(
  checks=0
  while [ ! -e "$work/done" ]; do
    out=$("$zopgeo" db check "$db" --wait 60 2>&1) || echo "check during the writes: $out"
    checks=$((checks + 1))
  done
  echo "$checks" > "$work/checks"
) > "$work/checker.log" 2>&1 &
checker=$!
wait "${writers[@]}"
touch "$work/done"
wait "$checker"

for log in "$work"/writer*.log "$work/checker.log"; do
  [ -s "$log" ] && fail "$(basename "$log"):"$'\n'"$(cat "$log")"
done
[ "$(cat "$work/checks" 2>/dev/null || echo 0)" -gt 0 ] || fail "no check ran during the writes"
expect 0 "$db: consistent" -- "$zopgeo" db check "$db"
csv=$("$zopgeo" db export "$db" - --csv) || fail "export after the writes"
rows=$(tail -n +2 <<<"$csv")
[ "$(grep -c '' <<<"$rows")" -eq 200 ] || fail "$(grep -c '' <<<"$rows") entries after 4 x 50 adds, expected 200"
[ "$(cut -d, -f2 <<<"$rows" | sort -un | grep -c '')" -eq 200 ] || fail "ItemIds handed out twice"
[ "$(cut -d, -f2 <<<"$rows" | sort -n | tail -1)" = 200 ] || fail "ItemIds beyond 200"
[ "$(cut -d, -f4 <<<"$rows" | sort -u | grep -c '')" -eq 200 ] || fail "towns lost or stored twice"
expect 0 'highest id +200' -- "$zopgeo" db info "$db"

# Held exclusively by flock(1): every command waits, then gives up.
flock -x "$db.zopgds" -c "touch '$work/held'; sleep 3" &
holder=$!
while [ ! -e "$work/held" ]; do sleep 0.05; done
expect 1 "^zopgeo db add-town: the database \"$db\" is in use elsewhere \(waited 0.2 s for it to be closed\); --wait SECONDS waits longer$" \
  -- "$zopgeo" db add-town "$db" Chur 46.85 9.53 --wait 0.2
expect 1 "^zopgeo db info: the database \"$db\" is open for writing elsewhere \(waited 0 s" -- "$zopgeo" db info "$db" --wait 0
expect 1 "open for writing elsewhere" -- "$zopgeo" db check "$db" --wait 0
expect 1 "in use elsewhere" -- "$zopgeo" db compact "$db" --wait 0
# A long enough wait outlasts the holder.
expect 0 'added entry 201' -- "$zopgeo" db add-town "$db" Chur 46.85 9.53 --wait 30
wait "$holder"

# Held shared: readers go ahead, writers wait.
rm -f "$work/held"
flock -s "$db.zopgds" -c "touch '$work/held'; sleep 2" &
holder=$!
while [ ! -e "$work/held" ]; do sleep 0.05; done
expect 0 'entries +201' -- "$zopgeo" db info "$db" --wait 0
expect 0 "consistent" -- "$zopgeo" db check "$db" --wait 0
expect 1 "in use elsewhere" -- "$zopgeo" db delete "$db" --id 1 --wait 0
wait "$holder"

expect 2 'bad wait "-1"' -- "$zopgeo" db info "$db" --wait -1
expect 2 'bad wait "soon"' -- "$zopgeo" db info "$db" --wait soon

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo db concurrent commands passed"
