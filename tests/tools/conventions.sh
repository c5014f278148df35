#!/usr/bin/env bash
# What every zopgeo command shares: the top-level usage, `--help` on each
# command and subcommand naming only options the command accepts, one-line
# messages "zopgeo CMD: ..." with status 2 for bad usage and 1 for failures,
# nothing on standard output when a command fails, and a progress bar only
# on request (ZOPGEO_PROGRESS=1) when standard error is no terminal.
#
# usage: conventions.sh ZOPGEO
. "$(dirname "$0")/harness.sh"

# refused STATUS PREFIX PATTERN ARGS...: the command fails with STATUS, prints
# nothing on standard output and one line on standard error that starts
# with PREFIX and matches the extended PATTERN.
refused() {
  local status=$1 prefix=$2 pattern=$3
  shift 3
  run "$@"
  local what="zopgeo $*"
  [ "$rc" -eq "$status" ] || fail "$what: exit status $rc, expected $status ($err)"
  [ -z "$out" ] || fail "$what: printed on standard output when failing: $out"
  [ "$(grep -c '' <<<"$err")" -eq 1 ] || fail "$what: expected one line on standard error, got:"$'\n'"$err"
  [[ "$err" == "$prefix: "* ]] || fail "$what: message does not start with \"$prefix: \": $err"
  grep -qE -- "$pattern" <<<"$err" || fail "$what: message does not match /$pattern/: $err"
}

# The top level.
run
[ "$rc" -eq 2 ] || fail "zopgeo without arguments: exit status $rc, expected 2"
[[ "$out$err" == *"usage: zopgeo <command>"* ]] || fail "zopgeo without arguments shows no usage"
for help in --help -h help; do
  run "$help"
  [ "$rc" -eq 0 ] || fail "zopgeo $help: exit status $rc"
  [[ "$out" == "usage: zopgeo <command>"* ]] || fail "zopgeo $help: no usage on standard output"
done
refused 2 "zopgeo" 'unknown command "frobnicate"' frobnicate
refused 2 "zopgeo" 'unknown command "frobnicate"' help frobnicate
run help db get
[ "$rc" -eq 0 ] && [[ "$out" == "usage: zopgeo db get "* ]] || fail "zopgeo help db get: status $rc, output: $out"

# The command list of `zopgeo --help`: every command there, no other.
run --help
commands=$(awk '/^commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' <<<"$out")
expected="atlas calib convert countries datum db demo ellipsoids landmarks map symbols "
# `view` opens a window: it is there where the tool was built with Qt.
[ "${ZOPGEO_HAS_VIEW:-0}" = 1 ] && expected+="view "
[ "$(tr '\n' ' ' <<<"$commands")" = "$expected" ] ||
  fail "zopgeo --help lists the commands: $(tr '\n' ' ' <<<"$commands")"

# The options a help text names: "--word" tokens.
help_options() { grep -oE -- '--[a-z][a-z-]+' <<<"$1" | grep -v -- '--help' | sort -u; }

# A database for the subcommands to work on.
"$zopgeo" db create alps >/dev/null || fail "db create alps"
"$zopgeo" db add-town alps Bern 46.948 7.4474 >/dev/null || fail "db add-town alps"

for cmd in $commands; do
  run "$cmd" --help
  [ "$rc" -eq 0 ] || fail "zopgeo $cmd --help: exit status $rc"
  [[ "$out" == "usage: zopgeo $cmd"* ]] || fail "zopgeo $cmd --help does not start with its usage"
  [ -z "$err" ] || fail "zopgeo $cmd --help wrote to standard error: $err"
  # Commands with subcommands are checked below or in their own script.
  [ "$cmd" = db ] || [ "$cmd" = map ] || [ "$cmd" = landmarks ] || [ "$cmd" = symbols ] || [ "$cmd" = atlas ] && continue
  refused 2 "zopgeo $cmd" 'unknown option --no-such-option' "$cmd" --no-such-option
  # Every option the help names is known to the command (it may still
  # want a value or other arguments).
  for opt in $(help_options "$out"); do
    run "$cmd" "$opt"
    [[ "$err" != *"unknown option $opt"* ]] || fail "zopgeo $cmd --help names $opt, which the command refuses"
  done
done

# `zopgeo db` and its subcommands.
run db
[ "$rc" -eq 2 ] || fail "zopgeo db without a subcommand: exit status $rc, expected 2"
[[ "$out" == "usage: zopgeo db"* ]] || fail "zopgeo db without a subcommand shows no usage"
run db --help
subcommands=$(awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' <<<"$out")
[ "$(wc -w <<<"$subcommands")" -eq 14 ] || fail "zopgeo db --help lists $(wc -w <<<"$subcommands") subcommands, expected 14"
refused 2 "zopgeo db" 'unknown subcommand "frobnicate"' db frobnicate
for sub in $subcommands; do
  run db "$sub" --help
  [ "$rc" -eq 0 ] || fail "zopgeo db $sub --help: exit status $rc"
  [[ "$out" == "usage: zopgeo db $sub "* ]] || fail "zopgeo db $sub --help does not start with its usage"
  # The line after the usage is a sentence.
  sentence=$(sed -n 3p <<<"$out")
  [[ "$sentence" =~ ^[A-Z].*\.$ ]] || fail "zopgeo db $sub --help: summary \"$sentence\" is no sentence"
  refused 2 "zopgeo db $sub" 'missing database name' db "$sub"
  for opt in $(help_options "$out"); do
    run db "$sub" alps "$opt"
    [[ "$err" != *"unknown option $opt"* ]] || fail "zopgeo db $sub --help names $opt, which it refuses"
  done
done

# A command with subcommands that take a file or folder first (map,
# landmarks, atlas), the same way: check_subcommands CMD "SUB SUB ..." ARG,
# where ARG names no existing file.
check_subcommands() {
  local cmd=$1 expected=$2 arg=$3 subs sub sentence opt
  run "$cmd"
  [ "$rc" -eq 2 ] && [[ "$out" == "usage: zopgeo $cmd"* ]] || fail "zopgeo $cmd without a subcommand: status $rc, output: $out"
  run "$cmd" --help
  subs=$(awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' <<<"$out")
  [ "$(tr '\n' ' ' <<<"$subs")" = "$expected " ] ||
    fail "zopgeo $cmd --help lists the subcommands: $(tr '\n' ' ' <<<"$subs")"
  refused 2 "zopgeo $cmd" 'unknown subcommand "frobnicate"' "$cmd" frobnicate
  for sub in $subs; do
    run "$cmd" "$sub" --help
    [ "$rc" -eq 0 ] && [[ "$out" == "usage: zopgeo $cmd $sub "* ]] || fail "zopgeo $cmd $sub --help: status $rc, output: $out"
    sentence=$(sed -n 3p <<<"$out")
    [[ "$sentence" =~ ^[A-Z].*\.$ ]] || fail "zopgeo $cmd $sub --help: summary \"$sentence\" is no sentence"
    grep -q "^example: zopgeo $cmd $sub" <<<"$out" || fail "zopgeo $cmd $sub --help shows no example"
    refused 2 "zopgeo $cmd $sub" 'unknown option --no-such-option' "$cmd" "$sub" "$arg" --no-such-option
    for opt in $(help_options "$out"); do
      run "$cmd" "$sub" "$arg" "$opt"
      [[ "$err" != *"unknown option $opt"* ]] || fail "zopgeo $cmd $sub --help names $opt, which it refuses"
    done
  done
}
check_subcommands map "info locate pixel calibrate generate resize rename render" no-such-map.xml
check_subcommands landmarks "list import export render" no-such-map.xml
check_subcommands atlas "list pick render" no-such-folder

# The look-ups read several words as one text, as the shell splits them.
for lookup in "ellipsoids clarke 1880 (ign)" "countries new zealand" "datum --list great britain"; do
  run $lookup
  [ "$rc" -eq 0 ] && [ "$(grep -c '' <<<"$out")" -eq 2 ] || fail "zopgeo $lookup: status $rc, output:"$'\n'"$out"
done

# Usage errors (2) and failures (1), each named by its command.
refused 2 "zopgeo convert" 'needs a value' convert --from
refused 2 "zopgeo convert" 'bad --precision "x"' convert --precision x 0 0
refused 2 "zopgeo datum" 'unknown option --form' datum --form 1 --to 2 0 0
refused 2 "zopgeo datum" '--from is required' datum --to 2 0 0
refused 1 "zopgeo ellipsoids" 'no identifier or name contains "atlantis"' ellipsoids atlantis
refused 1 "zopgeo countries" 'no country matches "atlantis"' countries atlantis
refused 1 "zopgeo calib" 'cannot open no-such-points.txt' calib no-such-points.txt
refused 2 "zopgeo calib" 'bad --size "10"' calib --size 10 no-such-points.txt
refused 2 "zopgeo demo" 'needs a value' demo --dir
refused 2 "zopgeo demo" 'unexpected argument "somewhere"' demo somewhere
refused 1 "zopgeo db info" 'no database "nowhere"' db info nowhere
refused 2 "zopgeo db info" 'unexpected argument "extra"' db info alps extra
refused 2 "zopgeo db get" 'bad item id "x"' db get alps --id x
refused 1 "zopgeo db get" 'no item with ItemId 99' db get alps --id 99
refused 1 "zopgeo db get" 'no entry 99 \(the database holds 1 entries\)' db get alps 99
refused 1 "zopgeo db search" 'no entry matches "nowhere"' db search alps nowhere
refused 2 "zopgeo db list" 'bad class number "300"' db list alps --class 300
refused 2 "zopgeo db list" 'bad limit "-1"' db list alps --limit -1
refused 2 "zopgeo calib" 'UTM zone 61 is not in 1\.\.60' calib --model utm --zone 61 no-such-points.txt
refused 2 "zopgeo db add-town" 'bad latitude "north"' db add-town alps X north 7
refused 1 "zopgeo db add-town" 'cannot open towns file "no-such-towns.txt"' db add-town alps --file no-such-towns.txt
refused 1 "zopgeo db create" 'already exists' db create alps
# A message from the library reads like the tool's own: a small letter first.
refused 1 "zopgeo db create" '^zopgeo db create: cannot create file "no-such-dir/x\.zopg' db create no-such-dir/x
refused 1 "zopgeo convert" 'UTM zone 61 is not in 1\.\.60' convert --from utm 61n 1 1

# Progress: none when standard error is no terminal, a bar on request.
awk 'BEGIN { for (i = 0; i < 2000; ++i) printf "%.4f %.4f T%d\n", 46 + i / 4000, 7 + i / 4000, i }' > many.txt
run db add-town alps --file many.txt
[ "$rc" -eq 0 ] && [ -z "$err" ] || fail "db add-town --file without a terminal: status $rc, standard error: $err"
out=$(ZOPGEO_PROGRESS=1 "$zopgeo" db add-town alps --file many.txt 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 0 ] || fail "db add-town --file with ZOPGEO_PROGRESS=1: status $rc"
[[ "$out" == *"adding 2000 towns ["*"100%"* ]] || fail "ZOPGEO_PROGRESS=1 shows no progress bar: $out"
# On a terminal the bar is drawn unless ZOPGEO_PROGRESS=0 (when `script` is
# there to give the command one).
if script -qc true /dev/null >/dev/null 2>&1; then
  out=$(script -qc "'$zopgeo' db add-town alps --file many.txt" /dev/null 2>&1)
  [[ "$out" == *"adding 2000 towns ["*"100%"* ]] || fail "no progress bar on a terminal: $out"
  out=$(ZOPGEO_PROGRESS=0 script -qc "'$zopgeo' db add-town alps --file many.txt" /dev/null 2>&1)
  [[ "$out" != *"adding 2000 towns ["* ]] || fail "ZOPGEO_PROGRESS=0 shows a progress bar on a terminal"
fi
# The long exchange jobs show theirs too.
for format in gpkg geojson; do
  rm -f many.$format
  out=$(ZOPGEO_PROGRESS=1 "$zopgeo" db export alps many.$format --format $format 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 0 ] && [[ "$out" == *"writing many.$format ["*"100%"* ]] ||
    fail "db export --format $format with ZOPGEO_PROGRESS=1: status $rc, no progress bar: $out"
done
rm -f many-copy.*
out=$(ZOPGEO_PROGRESS=1 "$zopgeo" db import many-copy many.gpkg 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 0 ] && [[ "$out" == *"creating many-copy ["*"100%"* ]] ||
  fail "db import with ZOPGEO_PROGRESS=1: status $rc, no progress bar: $out"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo follows its conventions"
