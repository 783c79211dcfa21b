#!/usr/bin/env bash
# Set-up, Release build, then bingo-client with its data folder under the user's data directory.
# Extra arguments go to bingo-client (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBINGO_BUILD_TESTS=OFF -DBINGO_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-release" --target bingo-client -j "$(nproc)"
data="${XDG_DATA_HOME:-$HOME/.local/share}/bingo-client"
mkdir -p "$data"
exec "$root/build-release/src/app/bingo-client" --data-dir "$data" --shipped-dir "$root/shipped" "$@"
