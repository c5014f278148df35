#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# when any is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail
packages=(
  cmake make g++ pkg-config python3 ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libfribidi-dev
  # Glyphs for captions in every script; DejaVu covers Latin, Greek,
  # Cyrillic, Hebrew and Arabic, these add Devanagari and CJK without
  # replacing DejaVu as the default sans face (as fonts-noto-core would).
  fonts-lohit-deva fonts-droid-fallback
  imagemagick
  libgeographiclib-dev libproj-dev libsqlite3-dev
  dpkg-dev gdal-bin
  libhwy-dev geographiclib-tools proj-bin bc
  qt6-base-dev xvfb xauth xdotool
  libpixman-1-dev
  libjpeg-turbo-progs  # djpeg, the floor of bench_bigmap
  # Boost.Geometry's rtree: the peer of the caption layout's benchmark.
  libboost-dev
  gdal-bin sqlite3
  # A PostgreSQL server with PostGIS for the test that loads our GeoPackage
  # into it (tests/tools/postgis_commands.sh).
  postgresql postgresql-15-postgis-3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
