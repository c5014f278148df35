#!/usr/bin/env bash
# Builds every libFuzzer target of fuzz/ (<name>_fuzz.cpp) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a
# bounded time on a copy of its seed corpus (fuzz/corpus/<name>/), so the
# committed corpus stays small. Fails when any target finds a crash, a leak,
# undefined behaviour, a timeout or a runaway allocation; the input that
# did it is kept in <build>/fuzz-findings/.
#
#   scripts/run-fuzz.sh [seconds-per-target]     (default 60)
#   FUZZ_BUILD=dir JOBS=n scripts/run-fuzz.sh 10
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
root=$(pwd)
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOP_FUZZ=ON \
  -DZOP_BUILD_TESTS=OFF -DZOP_BUILD_TOOLS=OFF -DZOP_BUILD_BENCH=OFF "${launcher[@]}" > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" -j "$jobs" -t zop_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$root/$build/fuzz-findings"
mkdir -p "$findings"
status=0
for src in fuzz/*_fuzz.cpp; do
  target=$(basename "$src" .cpp)
  name=${target%_fuzz}
  corpus="$work/corpus-$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$corpus/"; fi
  echo "== $target: $seconds s on $(find "$corpus" -type f | wc -l) seed files"
  if (cd "$work" && "$root/$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$name-" -print_final_stats=1 "$corpus" > "$work/$target.log" 2>&1); then
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  else
    tail -n 60 "$work/$target.log"
    echo "!! $target found a problem; the input is in $findings/"
    status=1
  fi
done
exit $status
