#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, ASan and UBSan, runs every input of each target's
# regression folder, then fuzzes each target for a while from its seeds.
#   scripts/fuzz.sh            20 s a target (what scripts/test.sh runs)
#   scripts/fuzz.sh 600        ten minutes a target
#   scripts/fuzz.sh 600 csv    one target
# The corpus each run grows is kept in build-fuzz/corpus/<target>/ for the next run; an input that fails
# is written to build-fuzz/crashes/ - add it to tests/fuzz/regressions/<target>/ once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-20}"
only="${2:-}"
build="$root/build-fuzz"
jobs=$(nproc)

echo "== build $build (clang, address,undefined, fuzz targets)"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBINGO_BUILD_TESTS=OFF -DBINGO_BUILD_BENCH=OFF -DBINGO_BUILD_FUZZ=ON -DBINGO_SANITIZE=address,undefined >/dev/null
targets=()
for source in "$root"/tests/fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/crashes"
for name in "${targets[@]}"; do
  exe="$build/tests/fuzz/fuzz_$name"
  regressions="$root/tests/fuzz/regressions/$name"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$exe" -rss_limit_mb=4096 -timeout=60 "$regressions"/* >"$build/regressions-$name.log" 2>&1; then
      tail -n 60 "$build/regressions-$name.log" >&2
      echo "fuzz: $name fails on a regression input" >&2
      exit 1
    fi
    echo "== $name: $(grep -c '^Executed' "$build/regressions-$name.log") regression inputs pass"
  fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name: fuzzing ${seconds} s"
  log="$build/fuzz-$name.log"
  if ! "$exe" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -max_len=65536 \
      -artifact_prefix="$build/crashes/$name-" "$corpus" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $name failed; the input is in $build/crashes/" >&2
    exit 1
  fi
  grep -E "^Done [0-9]+ runs" "$log" || tail -n 2 "$log"
done
