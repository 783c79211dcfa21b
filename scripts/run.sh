#!/usr/bin/env bash
# Set-up, Release build of bingo-client and bingo-devserver, then the client's whole road on this machine:
# the development server starts (state under the user's data folder), the client runs against it with
# --dump (launch, update, login screen, guest sign-in, hall, a round from the hall's level node through
# "Ready", the game scene and the reward chest back to the hall, then the settings popup, the hall's on-demand
# packages and the bottom bar's game), and the server stops when the client exits.
# Beside it a private message broker starts in the background (scripts/broker.sh; its folder and ports kept
# under the server's state folder) with a publisher of a global chat line and a club call-ball now and then;
# both stop with the client. Without a broker the run goes on without the feeds.
#   scripts/run.sh [client options]                 e.g. scripts/run.sh --seconds 20
#   scripts/run.sh --server URL [client options]    against another resource server (no local server)
# In the hall a map node is pressed with --tap, e.g. level 102 (downloaded at the first press, entered at
# the next): --tap Canvas/HallMain/BgScrollView/MapScroll/Viewport/Content/GamePointModel102/ClickBtn
#   --tap Canvas/HallMain/BgScrollView/MapScroll/Viewport/Content/GamePointModel102/ClickBtn@30
# "kill -USR2 <server pid>" pushes two achievements and the daily-task notice to the hall.
# Other arguments go to bingo-client (try --help).
set -euo pipefail

# The login screen's guest button, pressed through the event system a moment after the screen shows
# (PATH@SECONDS, see bingo-client --help); empty: no press.
GUEST_TAP="LoadCanvas/LoginUI/TouristBtn"
# Then a round: the hall's level node, the 2-card button in "Ready" (the round starts, the chest ends it
# and returns to "Ready"), and 60 s after start the Ready panel's close button, back to the hall. Empty:
# the run stops in the hall.
ROUND_TAPS="DevHallCanvas/Node100 Ready/ChooseCardMian/Left/Btn2 Ready/ChooseCardMian/CloseBtn@60"
# Back in the hall: a new player's welcome gift taken (the bars slide in). Empty: the popup stays.
WELCOME_TAPS="Canvas/HallMain/UIWelcome(Clone)/OkBtn@63"
# The settings button opens the settings popup, its music switch turns music off and on again, and the
# close button closes it. Empty: no settings.
SETTINGS_TAPS="Canvas/HallMain/BottomUI/SettingBtn@66 MidCanvas/blackBg/UISetting(Clone)/Music/MusicButton_ON@68
  MidCanvas/blackBg/UISetting(Clone)/Music/MusicButton_Off@70 MidCanvas/blackBg/UISetting(Clone)/CloseButton@72"
# The on-demand packages: the album's keyed package, the scratch card's mini game, pet 1 (its view then
# closed), and the bottom bar's game list, whose game downloads its scene and enters "Ready". Empty: none.
DOWNLOAD_TAPS="Canvas/HallMain/DownloadsBar/AlbumBtn@75 Canvas/HallMain/DownloadsBar/MiniGameBtn@77
  Canvas/HallMain/DownloadsBar/PetBtn@79 MidCanvas/blackBg/Pet(Clone)/CloseBtn@82 Canvas/HallMain/BottomUI/GamesBtn@85
  Canvas/HallMain/UIBottomGameList/Games/BottomGame200@87"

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
cmake --build "$root/build-release" --target bingo-client bingo-devserver broker-publisher -j "$(nproc)"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
data="$data_home/bingo-client"
mkdir -p "$data"
client=("$root/build-release/src/app/bingo-client" --data-dir "$data" --dump)
if [[ -n "$GUEST_TAP" ]]; then client+=(--tap "$GUEST_TAP"); fi
for tap in $ROUND_TAPS; do client+=(--tap "$tap"); done
for tap in $WELCOME_TAPS $SETTINGS_TAPS $DOWNLOAD_TAPS; do client+=(--tap "$tap"); done

if [[ -n "$server_url" ]]; then
  exec "${client[@]}" --shipped-dir "$root/shipped" --host-url "$server_url" "$@"
fi

state="$data_home/bingo-devserver"
mkdir -p "$state"
rm -f "$state/devserver.json"

# The broker: a fresh folder each run, keeping only the ports of the last one (the client's stored address
# table names them). Its start goes on in the background; the ports, CA and password are there at once.
broker="$state/broker"
broker_pid="" broker_ports="" publisher_pid="" server_pid=""
start_broker() {
  local keep
  keep=$(mktemp -d)
  for node in main spare; do [[ -f "$broker/$node/ports" ]] && cp "$broker/$node/ports" "$keep/$node.ports"; done
  rm -rf "$broker"
  for node in main spare; do
    [[ -f "$keep/$node.ports" ]] && { mkdir -p "$broker/$node"; cp "$keep/$node.ports" "$broker/$node/ports"; }
  done
  rm -rf "$keep"
  "$root/scripts/broker.sh" start "$broker" >"$state/broker.env" 2>"$state/broker.log" &
  broker_pid=$!
  for _ in $(seq 1 200); do
    [[ -s "$broker/password" && -s "$broker/ca.pem" ]] && break
    kill -0 "$broker_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -s "$broker/password" && -s "$broker/ca.pem" ]] && kill -0 "$broker_pid" 2>/dev/null; then
    # shellcheck disable=SC1091
    broker_ports=$(. "$broker/main/ports"; echo "$AMQP_PORT $AMQPS_PORT")
  else
    wait "$broker_pid" 2>/dev/null || true
    broker_pid=""
    echo "run.sh: no message broker ($(tail -n 1 "$state/broker.log" 2>/dev/null)); the run goes on" \
         "without the chat and club feeds, and the chat client logs that it cannot connect" >&2
  fi
}
stop_all() {
  [[ -n "$publisher_pid" ]] && { kill "$publisher_pid" 2>/dev/null; wait "$publisher_pid" 2>/dev/null || true; }
  [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; }
  if [[ -n "$broker_pid" ]]; then
    # A start still booting is let finish, so that its nodes can be stopped.
    wait "$broker_pid" 2>/dev/null || true
    "$root/scripts/broker.sh" stop "$broker" >/dev/null 2>&1 || true
  fi
}
trap stop_all EXIT

start_broker
server=("$root/build-release/tools/devserver/bingo-devserver" --state "$state" --log "$state/devserver.log")
if [[ -n "$broker_ports" ]]; then
  read -r amqp_port amqps_port <<<"$broker_ports"
  server+=(--broker-port "$amqps_port" --broker-host localhost --broker-user bingo
           --broker-password-file "$broker/password")
fi
"${server[@]}" &
server_pid=$!
for _ in $(seq 1 200); do
  [[ -s "$state/devserver.json" ]] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run.sh: bingo-devserver did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -s "$state/devserver.json" ]] || { echo "run.sh: bingo-devserver is not ready" >&2; exit 1; }
field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$state/devserver.json" "$1"; }
echo "run.sh: development server at $(field hostUrl) (messages logged to $state/devserver.log;" \
     "kill -USR1 $server_pid publishes the next content version, kill -USR2 $server_pid pushes achievements)" >&2

# The client trusts the server's CA for https and the broker's for AMQPS: one bundle of both.
ca="$(field caFile)"
if [[ -n "$broker_ports" ]]; then
  cat "$(field caFile)" "$broker/ca.pem" >"$state/ca-bundle.pem"
  ca="$state/ca-bundle.pem"
  "$root/build-release/tools/broker-publisher" --port "$amqp_port" --user bingo \
    --password-file "$broker/password" --interval 5 >"$state/publisher.log" 2>&1 &
  publisher_pid=$!
  echo "run.sh: message broker starting at localhost:$amqps_port (AMQPS; log $state/broker.log), publisher" \
       "posting a chat line and a club call-ball every 5 s (log $state/publisher.log)" >&2
fi
"${client[@]}" --shipped-dir "$(field shippedDir)" --ca-file "$ca" "$@"
