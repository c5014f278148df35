#!/bin/bash
# zopgeo convert and datum over whole files of points: standard output,
# standard error and exit status must equal, byte for byte, the kept results
# in data/stream (written by the line-at-a-time tool the block-streaming one
# replaced). The inputs mix ordinary points with every kind of awkward line:
# comments, blanks, commas, tabs, CR LF, signs, exponents, underflow and
# overflow, NaN, zone and band edges, poles. Also checks that a terminal gets
# each line at once while a file gets the output in large blocks.
# Usage: stream_commands.sh PATH-TO-ZOPGEO [--update]
set -u
ZOPGEO=$1
DATA=$(cd "$(dirname "$0")/data/stream" && pwd)
UPDATE=${2:-}
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case NAME INPUT-FILE ARGS...
case_() {
  name=$1; input=$2; shift 2
  "$ZOPGEO" "$@" <"$DATA/$input" >"$work/out" 2>"$work/err"
  echo "status $?" >>"$work/err"
  if [ "$UPDATE" = --update ]; then
    cp "$work/out" "$DATA/$name.out"; cp "$work/err" "$DATA/$name.err"
    return
  fi
  if ! cmp -s "$work/out" "$DATA/$name.out" || ! cmp -s "$work/err" "$DATA/$name.err"; then
    echo "FAIL: $name (zopgeo $* < $input):"
    diff "$DATA/$name.out" "$work/out" | head -5
    diff "$DATA/$name.err" "$work/err" | head -5
    failures=$((failures + 1))
  fi
}

case_ geo_utm geo.txt convert
case_ geo_utm_p0 geo.txt convert --precision 0
case_ geo_utm_p9 geo.txt convert --precision 9
case_ geo_utm_int24 geo.txt convert --ellipsoid gelInt24
case_ geo_utm_sphere geo.txt convert --ellipsoid gelSphere --precision 6
case_ geo_ecef geo.txt convert --to ecef
case_ geo_ecef_p9 geo.txt convert --to ecef --precision 9 --ellipsoid gelAiry30
case_ geo_ups geo.txt convert --to ups
case_ geo_utmups geo.txt convert --to utmups --precision 6
case_ geo_geo geo.txt convert --to geo
case_ utm_geo utm.txt convert --from utm --to geo
case_ utm_geo_p9 utm.txt convert --from utm --to geo --precision 9 --ellipsoid gelClrk66
case_ utm_utm utm.txt convert --from utm --to utm --precision 9
case_ utm_ecef utm.txt convert --from utm --to ecef
case_ utmups_geo utm.txt convert --from utmups --to geo
case_ ups_geo ups.txt convert --from ups --to geo
case_ ups_utmups ups.txt convert --from utmups --to utmups
case_ ecef_geo ecef.txt convert --from ecef --to geo
case_ ecef_geo_p9 ecef.txt convert --from ecef --to geo --precision 9 --ellipsoid gelSphere
case_ ecef_utm ecef.txt convert --from ecef --to utm
case_ ecef_ecef ecef.txt convert --from ecef --to ecef --precision 1
case_ datum_osgb datum.txt datum --from 183 --to 269
case_ datum_back datum.txt datum --from 269 --to 183 --precision 9
case_ datum_same datum.txt datum --from 13 --to 13 --precision 0
case_ datum_wgs datum.txt datum --from 269 --to 269
case_ datum_geo_input geo.txt datum --from 1 --to 271

# Numbers are printed as C's printf prints them (awk's printf is the
# oracle): random values of 17 significant digits, and exact binary ties
# (odd multiples of 2^-(d+1) are halfway between two d-decimal numbers),
# which round to the even digit.
awk 'BEGIN { srand(7)
  for (i = 0; i < 20000; i++) printf "%.17g %.17g\n", (rand() - 0.5) * 179.9, (rand() - 0.5) * 359.9
  for (d = 5; d <= 14; d++) for (k = 1; k < 40; k += 2) printf "%.17g %.17g\n", k / 2 ^ (d + 1), -(k + 2) / 2 ^ (d + 1)
}' >"$work/numbers.txt"
for p in 0 3 9; do
  "$ZOPGEO" convert --to geo --precision $p <"$work/numbers.txt" >"$work/out" 2>&1
  awk -v d=$((p + 5)) '{ printf "%.*f %.*f\n", d, $1, d, $2 }' "$work/numbers.txt" | cmp -s - "$work/out" ||
    { echo "FAIL: numbers printed with $((p + 5)) decimals differ from printf's"; failures=$((failures + 1)); }
done

# CR LF line ends read as LF ones.
tr -d '\r' <"$DATA/geo.txt" | sed 's/$/\r/' >"$work/crlf.txt"
"$ZOPGEO" convert <"$work/crlf.txt" >"$work/out" 2>/dev/null
"$ZOPGEO" convert <"$DATA/geo.txt" >"$work/lf" 2>/dev/null
cmp -s "$work/out" "$work/lf" || { echo "FAIL: CR LF input converts differently"; failures=$((failures + 1)); }

# A full disk is an error, not a silent success.
if [ -w /dev/full ]; then
  msg=$(printf '40 -105\n' | "$ZOPGEO" convert 2>&1 >/dev/full); status=$?
  case "$status $msg" in
    "1 zopgeo convert: cannot write to standard output: "*) ;;
    *) echo "FAIL: writing to a full disk: status $status, '$msg'"; failures=$((failures + 1)) ;;
  esac
fi

# A last line without its line end is converted too.
printf '40 -105\n-33.8688,151.2093' | "$ZOPGEO" convert >"$work/out"
printf '13n 500000.000 4427757.219\n56s 334368.634 6250948.345\n' | cmp -s - "$work/out" ||
  { echo "FAIL: a last line without a line end"; failures=$((failures + 1)); }

if [ "$UPDATE" != --update ] && command -v strace >/dev/null 2>&1; then
  # 20000 points into a file: a handful of large writes, not one per line.
  awk 'BEGIN { for (i = 0; i < 20000; i++) printf "%.6f %.6f\n", -60 + (i % 1200) * 0.1, -170 + (i % 3400) * 0.1 }' >"$work/many.txt"
  # (Where tracing is not allowed, the check is skipped.)
  if strace -f -e trace=write -o "$work/trace" "$ZOPGEO" convert <"$work/many.txt" >"$work/out" 2>/dev/null; then
    writes=$(grep -c 'write(1,' "$work/trace")
    lines=$(wc -l <"$work/out")
    if [ "$lines" -ne 20000 ] || [ "$writes" -gt 20 ]; then
      echo "FAIL: $writes writes for $lines result lines into a file"; failures=$((failures + 1))
    fi
  fi
fi
if [ "$UPDATE" != --update ] && command -v script >/dev/null 2>&1; then
  # On a terminal each result comes out as soon as its line is read: here
  # the input stays open and the tool is stopped after 3 s, before any end
  # of input could flush a buffer.
  out=$( { echo "40 -105"; sleep 5; } | timeout 3 script -qec "$ZOPGEO convert" /dev/null 2>/dev/null | tr -d '\r' | grep '^13n')
  [ "$out" = "13n 500000.000 4427757.219" ] || { echo "FAIL: terminal output not line by line: '$out'"; failures=$((failures + 1)); }
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all stream cases pass"
