#!/usr/bin/env bash
# Set-up, the Release build of scripts/run.sh with a short run of its client, build, the whole test suite;
# then the same under AddressSanitizer and UndefinedBehaviorSanitizer, and the connection tests under
# ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

echo "== layer check"
python3 "$root/tools/check-layers.py"

run_suite() {  # <build dir> <sanitizers> [ctest label and its test target]
  local dir="$1" sanitize="$2" label="${3:-}"
  local bench=ON target=()
  if [ -n "$sanitize" ]; then bench=OFF; fi
  if [ -n "$label" ]; then target=(--target "bingo_${label}_tests"); fi
  echo "== build $dir ${sanitize:+($sanitize)}"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINGO_SANITIZE="$sanitize" \
    -DBINGO_BUILD_BENCH="$bench" >/dev/null
  cmake --build "$dir" -j "$jobs" "${target[@]}"
  echo "== test $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" ${label:+-L "$label"})
}

# The message broker of the broker client tests, for all three runs; stopped however the script ends.
broker_env=$("$root/scripts/broker.sh" start)
eval "$broker_env"
trap '"$root/scripts/broker.sh" stop "$BINGO_BROKER_DIR"' EXIT
echo "== broker on 127.0.0.1:$BINGO_AMQP_PORT (TLS $BINGO_AMQPS_PORT, spare node $BINGO_AMQP_SPARE_PORT)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp"

# The main command's build: the same folder and options as scripts/run.sh, then that client for a few
# frames on a scratch data folder, so that whatever stops the main command stops this run too.
run_main_command() {
  echo "== build $root/build-release (as scripts/run.sh)"
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBINGO_BUILD_TESTS=OFF -DBINGO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-release" --target bingo-client -j "$jobs"
  local data
  data=$(mktemp -d)
  echo "== run bingo-client for 30 frames"
  local rc=0
  "$root/build-release/src/app/bingo-client" --data-dir "$data" --shipped-dir "$root/shipped" --frames 30 \
    >"$data.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$data.log" >&2
    echo "bingo-client failed (exit $rc)" >&2
  fi
  rm -rf "$data" "$data.log"
  return "$rc"
}

run_main_command
run_suite "$root/build" ""
run_suite "$root/build-asan" "address,undefined"
if [ -d "$root/tests/net" ]; then
  run_suite "$root/build-tsan" "thread" net
fi
# The readers of outside bytes under libFuzzer (clang, ASan, UBSan): regression inputs, then 20 s each.
"$root/scripts/fuzz.sh" 20
echo "== all tests passed"
