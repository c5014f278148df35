#!/usr/bin/env bash
# Packs the installed tree of an already built BUILD_DIR into a Debian
# package with CPack, unpacks it into a scratch root (nothing is installed
# on the machine) and builds the consumer program against that root.
set -euo pipefail
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb"; ls -l "$scratch/out"; exit 1; }
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = zopgeo ] || { echo "the package is not named zopgeo"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libpng-dev || { echo "the package does not depend on libpng-dev"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root/usr
[ -f "$root/include/zopgeo/geobasics/geobasics.h" ] || { echo "no headers below /usr/include/zopgeo"; exit 1; }

expected="33 602065.207 5340353.594 500"
cmake -S "$here/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$root" > /dev/null
cmake --build "$scratch/consumer" > /dev/null
got=$("$scratch/consumer/consumer")
[ "$got" = "$expected" ] || { echo "consumer of the package printed \"$got\", expected \"$expected\""; exit 1; }
if [ -x "$root/bin/zopgeo" ]; then
  "$root/bin/zopgeo" --help | grep -q calib || { echo "the packaged zopgeo tool does not run"; exit 1; }
fi
echo "the Debian package $(basename "$deb") unpacks and builds a program"
