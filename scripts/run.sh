#!/usr/bin/env bash
# Set-up, Release build of bingo-client and bingo-devserver, then the client's whole road on this machine:
# the development server starts (state under the user's data folder), the client runs against it with
# --dump (launch, update, login screen, guest sign-in, hall), and the server stops when the client exits.
#   scripts/run.sh [client options]                 e.g. scripts/run.sh --seconds 20
#   scripts/run.sh --server URL [client options]    against another resource server (no local server)
# Other arguments go to bingo-client (try --help).
set -euo pipefail

# The login screen's guest button, pressed through the event system a moment after the screen shows
# (PATH@SECONDS, see bingo-client --help); empty: no press.
GUEST_TAP="LoadCanvas/LoginUI/TouristBtn"

root=$(cd "$(dirname "$0")/.." && pwd)
server_url=""
if [[ "${1:-}" == "--server" ]]; then
  [[ $# -ge 2 ]] || { echo "run.sh: --server needs a URL" >&2; exit 2; }
  server_url=$2
  shift 2
fi

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBINGO_BUILD_TESTS=OFF -DBINGO_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-release" --target bingo-client bingo-devserver -j "$(nproc)"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
data="$data_home/bingo-client"
mkdir -p "$data"
client=("$root/build-release/src/app/bingo-client" --data-dir "$data" --dump)
if [[ -n "$GUEST_TAP" ]]; then client+=(--tap "$GUEST_TAP"); fi

if [[ -n "$server_url" ]]; then
  exec "${client[@]}" --shipped-dir "$root/shipped" --host-url "$server_url" "$@"
fi

state="$data_home/bingo-devserver"
mkdir -p "$state"
rm -f "$state/devserver.json"
"$root/build-release/tools/devserver/bingo-devserver" --state "$state" --log "$state/devserver.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  [[ -s "$state/devserver.json" ]] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run.sh: bingo-devserver did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -s "$state/devserver.json" ]] || { echo "run.sh: bingo-devserver is not ready" >&2; exit 1; }
field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$state/devserver.json" "$1"; }
echo "run.sh: development server at $(field hostUrl) (messages logged to $state/devserver.log;" \
     "kill -USR1 $server_pid publishes the next content version)" >&2
"${client[@]}" --shipped-dir "$(field shippedDir)" --ca-file "$(field caFile)" "$@"
