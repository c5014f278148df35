#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds a program against
# it twice: through the CMake package config and through pkg-config.
set -euo pipefail
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build_dir" --prefix "$scratch/prefix" > "$scratch/install.log"
expected="33 602065.207 5340353.594 500"

# One operation of every area, through the installed headers only.
expected_areas='geobasics: zone 33
geodb: 1 item
geomap/calibration solver: 1 1.000 2.000
geomap/calibration tagscan: 48.50000 at 5, R&amp;D
geomap/calibration file: Wien "Mitte"
geomap/landmarks file: 1 1 3798
geomap/control: Wien "Mitte"
geoatlas: 1 registered
interop: wien.pgw
support: 200
platform: wien.xml'

check_areas() {  # the program, how it was built
  local got
  got=$("$1") || { echo "$2 areas program failed"; exit 1; }
  [ "$got" = "$expected_areas" ] || { echo "$2 areas program printed:"; echo "$got"; echo "expected:"; echo "$expected_areas"; exit 1; }
}

cmake -S "$here/consumer" -B "$scratch/cmake-build" -DCMAKE_PREFIX_PATH="$scratch/prefix" > /dev/null
cmake --build "$scratch/cmake-build" > /dev/null
got=$("$scratch/cmake-build/consumer")
[ "$got" = "$expected" ] || { echo "CMake consumer printed \"$got\", expected \"$expected\""; exit 1; }
check_areas "$scratch/cmake-build/areas" CMake

flags=$(PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" pkg-config --cflags --libs --static zopgeo)
# shellcheck disable=SC2086
g++ -std=c++20 "$here/consumer/main.cpp" $flags -o "$scratch/pc-consumer"
got=$("$scratch/pc-consumer")
[ "$got" = "$expected" ] || { echo "pkg-config consumer printed \"$got\", expected \"$expected\""; exit 1; }
# shellcheck disable=SC2086
g++ -std=c++20 "$here/consumer/areas.cpp" $flags -o "$scratch/pc-areas"
check_areas "$scratch/pc-areas" pkg-config
echo "installed library works through CMake and pkg-config, every area from its installed headers"

# The Qt widgets, where they were built and installed.
if [ -f "$scratch/prefix/lib/pkgconfig/zopgeo-qt.pc" ]; then
  expected_qt="1000 2.0"
  cmake -S "$here/consumer_qt" -B "$scratch/cmake-build-qt" -DCMAKE_PREFIX_PATH="$scratch/prefix" > /dev/null
  cmake --build "$scratch/cmake-build-qt" > /dev/null
  got=$("$scratch/cmake-build-qt/consumer_qt" 2>/dev/null)
  [ "$got" = "$expected_qt" ] || { echo "CMake Qt consumer printed \"$got\", expected \"$expected_qt\""; exit 1; }
  flags=$(PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" pkg-config --cflags --libs --static zopgeo-qt)
  # shellcheck disable=SC2086
  g++ -std=c++20 -fPIC "$here/consumer_qt/main.cpp" $flags -o "$scratch/pc-consumer-qt"
  got=$("$scratch/pc-consumer-qt" 2>/dev/null)
  [ "$got" = "$expected_qt" ] || { echo "pkg-config Qt consumer printed \"$got\", expected \"$expected_qt\""; exit 1; }
  echo "installed Qt widgets work through CMake and pkg-config"
fi
