#!/usr/bin/env bash
# Builds the program of embedder/ with the library embedded (MODE is
# subdirectory or fetchcontent) and runs it. The build lives in WORK, a
# fixed directory, so a compiler cache (LAUNCHER, may be empty) finds the
# library's objects again on the next run.
set -euo pipefail
mode=$1 source=$2 work=$3 launcher=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
args=(-S "$here/embedder" -B "$work" -DCMAKE_BUILD_TYPE=Release -DZOPGEO_EMBED="$mode")
case $mode in
  subdirectory) args+=(-DZOPGEO_SOURCE="$source") ;;
  fetchcontent) args+=(-DFETCHCONTENT_SOURCE_DIR_ZOPGEO="$source" -DFETCHCONTENT_FULLY_DISCONNECTED=ON) ;;
esac
[ -n "$launcher" ] && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
cmake "${args[@]}" > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work" -j 2 --target embedder > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
expected="33 602065.207 5340353.594 500"
got=$("$work/embedder")
[ "$got" = "$expected" ] || { echo "the embedded build printed \"$got\", expected \"$expected\""; exit 1; }
echo "the library embedded by $mode builds and works"
