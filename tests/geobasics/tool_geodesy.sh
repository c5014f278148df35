#!/bin/sh
# The geodesy commands of zopgeo from the shell: results, messages and exit
# statuses for good and bad input. Usage: tool_geodesy.sh PATH-TO-ZOPGEO
ZOPGEO=$1
failures=0

# expect STATUS EXPECTED-OUTPUT-SUBSTRING ARGS... (stdin from $INPUT if set)
expect() {
  want_status=$1; want_text=$2; shift 2
  if [ -n "${INPUT:-}" ]; then
    out=$(printf "$INPUT" | "$ZOPGEO" "$@" 2>&1); status=$?
  else
    out=$("$ZOPGEO" "$@" 2>&1 </dev/null); status=$?
  fi
  case "$out" in
    *"$want_text"*) text_ok=1 ;;
    *) text_ok=0 ;;
  esac
  if [ "$status" -ne "$want_status" ] || [ "$text_ok" -ne 1 ]; then
    echo "FAIL: zopgeo $*: status $status (want $want_status), output:"
    echo "$out"
    echo "  (wanted to contain: $want_text)"
    failures=$((failures + 1))
  fi
}

expect 0 "13n 500000.000 4427757.219" convert 40 -105
expect 0 "40.00000000 -105.00000000" convert --from utm --to geo 13n 500000 4427757.219
expect 0 "-33.86880000 151.20930000" convert --from utm --to geo 56H 334368.634 6250948.345
expect 0 "6378137.000 0.000 0.000" convert --to ecef 0 0
expect 0 "90.00000000 0.00000000 0.000" convert --from ecef --to geo 0 0 6356752.314245
expect 0 "n 2000000.000 2000000.000" convert --to ups 90 0
expect 0 "31n 500000 0" convert --precision 0 0 3
expect 0 "32n" convert --ellipsoid 10 60 5
expect 0 "32n" convert --ellipsoid gelInt24 60,5
expect 1 "outside the UTM grid" convert 85 0
expect 0 "n 2000000.000 2000000.000" convert --to utmups 90 0
expect 0 "13n 500000.000 4427757.219" convert --to utmups 40 -105
expect 0 "90.00000000" convert --from utmups --to geo n 2000000 2000000
expect 0 "40.00000000 -105.00000000" convert --from utmups --to geo 13n 500000 4427757.219
expect 1 "latitude 95 is not in -90..90" convert 95 0
expect 1 "bad latitude" convert abc 0
expect 1 "bad latitude" convert nan 0
expect 1 "bad longitude" convert 0 inf
expect 1 "expected LAT LON [HEIGHT]" convert 1 2 3 4
expect 1 "UTM zone 61 is not in 1..60" convert --from utm 61n 500000 0
expect 1 "bad UTM zone" convert --from utm 32 500000 0
expect 1 "easting" convert --from utm 32n -5 0
expect 1 "bad UPS hemisphere" convert --from ups x 2000000 2000000
expect 2 "unknown ellipsoid" convert --ellipsoid gelNowhere 0 0
expect 2 "bad --from" convert --from mgrs 0 0
expect 2 "unknown option" convert --fast 0 0
# Overflow is refused, never printed as nan; a huge but finite value is printed whole.
expect 1 "no finite position for this point" convert --from ecef --to geo 1e300 1e300 1e300
expect 1 "no finite position for this point" convert --from ecef --to utm 1e200 0 0
expect 0 "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104.000 0.000 0.000" convert --to ecef 0 0 1e100
# A band letter must fit the point; n and s are hemispheres.
expect 1 "not in latitude band C: its latitude -45.153477 is in band G" convert --from utm --to geo 32C 500000 5000000
expect 0 "-45.15347718 9.00000000" convert --from utm --to geo 32G 500000 5000000
expect 0 "-45.15347718 9.00000000" convert --from utm --to geo 32S 500000 5000000
expect 0 "7.99999999 3.00000000" convert --from utm --to geo 31P 500000 884297.850
expect 1 "outside the UTM grid" convert --from utm --to geo 31X 500000 9400000
# Beyond the pole or far outside its zone the series gives nonsense: refused.
expect 1 "(beyond the pole)" convert --from utm --to geo 31n 500000 9999999
expect 1 "(beyond the pole)" convert --from utm --to geo 31s 500000 0
expect 1 "too far from the central meridian of zone 1" convert --from utm --to geo 1n 0 9300000
expect 0 "0.00000000 7.48874388" convert --from utm --to geo 31n 1000000 0
expect 1 "bad UTM zone" convert --from utm --to geo 32I 500000 5000000
expect 1 "bad UTM zone" convert --from utm --to geo 32Y 500000 5000000
INPUT='40 -105\n# a comment\n\nbad line\n-33.8688,151.2093\n'; expect 1 "ERROR" convert; INPUT=
INPUT='40 -105\n-33.8688,151.2093\n'; expect 0 "56s 334368.634 6250948.345" convert; INPUT=

expect 0 "51.4783" datum --from 183 --to 269 51.4778 -0.0014
expect 0 "ORDNANCE GB 1936" datum --list "great britain"
expect 1 "latitude 95 is not in -90..90" datum --from 183 --to 269 95 0
expect 1 "longitude 181 is not in -180..180" datum --from 183 --to 269 50 181
expect 2 "datum number 0 is not in 1..271" datum --from 0 --to 269 51 0
expect 2 "datum number 272 is not in 1..271" datum --from 1 --to 272 51 0
expect 2 "--to is required" datum --from 1 51 0
expect 1 "no datum name or region" datum --list atlantis
expect 1 "height 1e300 is too large for a finite result" datum --from 183 --to 269 51 0 1e300
INPUT='51.5 -0.1\n1 2 3 4\n'; expect 1 "ERROR" datum --from 183 --to 269; INPUT=

expect 0 "gelNahrwan29" ellipsoids
expect 0 "298.257223" ellipsoids wgs
expect 1 "no identifier or name" ellipsoids atlantis

expect 0 "Switzerland" countries ch
expect 0 "Bern" countries che
expect 0 "Wellington" countries "new zealand"
expect 1 "no country matches" countries atlantis

for cmd in convert datum ellipsoids countries; do
  expect 0 "usage: zopgeo $cmd" $cmd --help
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all geodesy command checks passed"
