#!/usr/bin/env bash
# A private message broker (Debian's rabbitmq-server) on free loopback ports, for the tests and for local runs.
#
#   scripts/broker.sh start [DIR]   starts two nodes in DIR (default: a new folder under /tmp) and prints
#                                   "export NAME=value" lines for the tests: the AMQP and AMQPS ports, the test
#                                   CA, the account, and the broker folder. Eval them: eval "$(broker.sh start)".
#                                   A DIR of an earlier start keeps its ports when they are still free.
#   scripts/broker.sh ctl DIR NODE ARGS...
#                                   runs rabbitmqctl against node "main" or "spare" of that broker.
#   scripts/broker.sh stop DIR      stops both nodes and their private epmd and deletes DIR.
#
# Each node has a private node name, data, log and config folder, its own Erlang cookie and epmd port, and
# listens on 127.0.0.1 only: AMQP, and AMQPS (TLS 1.2) with a server certificate for "localhost" signed by a CA
# made at start. The "spare" node is for the test that stops and starts a broker, so that the other tests,
# which run in parallel on "main", are not disturbed. Both nodes know the exchanges "chat" and "club" (topic,
# durable) and a user with a random password, loaded from a definitions file at boot.
set -euo pipefail

die() { echo "broker.sh: $*" >&2; exit 1; }

free_ports() {  # <count> [wanted...]: distinct free loopback TCP ports; the wanted ones when all are free
  python3 - "$@" <<'EOF'
import socket, sys
count, wanted = int(sys.argv[1]), [int(p) for p in sys.argv[2:]]
def bind_all(ports):
    socks = []
    try:
        for p in ports:
            s = socket.socket(); socks.append(s); s.bind(("127.0.0.1", p))
        return socks
    except OSError:
        for s in socks: s.close()
        return None
socks = bind_all(wanted) if len(wanted) == count else None
if socks is None: socks = bind_all([0] * count)
print(" ".join(str(s.getsockname()[1]) for s in socks))
for s in socks: s.close()
EOF
}

# The password hash of the broker's definitions format (SHA-256 with a 4-byte salt).
password_hash() {
  python3 - "$1" <<'EOF'
import base64, hashlib, os, sys
salt = os.urandom(4)
print(base64.b64encode(salt + hashlib.sha256(salt + sys.argv[1].encode()).digest()).decode())
EOF
}

run_as_broker() {  # runs a command as the broker's user when we are root
  if [ "$(id -u)" -eq 0 ]; then runuser -u rabbitmq -- "$@"; else "$@"; fi
}

node_env() {  # <dir> <node>: the environment of one node's server and CLI
  local dir="$1" node="$2"
  # shellcheck disable=SC1090
  . "$dir/$node/ports"
  echo HOME="$dir/$node" \
    RABBITMQ_NODENAME="bingo-$node-$SUFFIX@localhost" \
    RABBITMQ_NODE_IP_ADDRESS=127.0.0.1 RABBITMQ_NODE_PORT="$AMQP_PORT" RABBITMQ_DIST_PORT="$DIST_PORT" \
    ERL_EPMD_PORT="$EPMD_PORT" ERL_EPMD_ADDRESS=127.0.0.1 \
    RABBITMQ_MNESIA_BASE="$dir/$node/mnesia" RABBITMQ_LOG_BASE="$dir/$node/log" \
    RABBITMQ_CONFIG_FILE="$dir/$node/rabbitmq.conf" RABBITMQ_ENABLED_PLUGINS_FILE="$dir/$node/enabled_plugins" \
    RABBITMQ_PID_FILE="$dir/$node/pid" RABBITMQ_CONF_ENV_FILE="$dir/$node/rabbitmq-env.conf" \
    RABBITMQ_ADVANCED_CONFIG_FILE="$dir/$node/advanced.config" RABBITMQ_LOGS="$dir/$node/log/node.log"
}

ctl() {  # <dir> <node> args...
  local dir="$1" node="$2"; shift 2
  [ -f "$dir/$node/ports" ] || die "no broker node $node in $dir"
  # shellcheck disable=SC2046
  run_as_broker env $(node_env "$dir" "$node") /usr/lib/rabbitmq/bin/rabbitmqctl -q "$@"
}

make_certificates() {  # <dir>: a CA and a server certificate for "localhost"
  local dir="$1"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=bingo test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
    -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
  rm -f "$dir/ca.key" "$dir/server.csr" "$dir/server.ext" "$dir/ca.srl"
}

prepare_node() {  # <dir> <node> <user> <password hash>
  local dir="$1" node="$2" user="$3" hash="$4" ports
  # The ports of an earlier start in this folder, when they are still free (a client's stored address table
  # names them).
  local last=()
  if [ -f "$dir/$node/ports" ]; then
    # shellcheck disable=SC1090,SC2207
    last=($(. "$dir/$node/ports"; echo "$AMQP_PORT $AMQPS_PORT $DIST_PORT $EPMD_PORT"))
  fi
  mkdir -p "$dir/$node/mnesia" "$dir/$node/log"
  read -r amqp amqps dist epmd <<<"$(free_ports 4 "${last[@]}")"
  printf 'AMQP_PORT=%s\nAMQPS_PORT=%s\nDIST_PORT=%s\nEPMD_PORT=%s\nSUFFIX=%s\n' \
    "$amqp" "$amqps" "$dist" "$epmd" "$(basename "$dir" | tr -c 'a-zA-Z0-9\n' '-')" >"$dir/$node/ports"
  head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$dir/$node/.erlang.cookie"
  chmod 400 "$dir/$node/.erlang.cookie"
  echo '[].' >"$dir/$node/enabled_plugins"
  echo '[].' >"$dir/$node/advanced.config"
  : >"$dir/$node/rabbitmq-env.conf"
  cat >"$dir/$node/rabbitmq.conf" <<EOF
listeners.tcp.default = 127.0.0.1:$amqp
listeners.ssl.default = 127.0.0.1:$amqps
ssl_options.cacertfile = $dir/ca.pem
ssl_options.certfile = $dir/server.pem
ssl_options.keyfile = $dir/server.key
ssl_options.verify = verify_none
ssl_options.fail_if_no_peer_cert = false
ssl_options.versions.1 = tlsv1.2
load_definitions = $dir/definitions.json
log.console = false
log.file.level = warning
EOF
  cat >"$dir/definitions.json" <<EOF
{"users": [{"name": "$user", "password_hash": "$hash",
            "hashing_algorithm": "rabbit_password_hashing_sha256", "tags": ""}],
 "vhosts": [{"name": "/"}],
 "permissions": [{"user": "$user", "vhost": "/", "configure": ".*", "write": ".*", "read": ".*"}],
 "exchanges": [{"name": "chat", "vhost": "/", "type": "topic", "durable": true, "auto_delete": false,
                "internal": false, "arguments": {}},
               {"name": "club", "vhost": "/", "type": "topic", "durable": true, "auto_delete": false,
                "internal": false, "arguments": {}}]}
EOF
}

start_node() {  # <dir> <node>: starts the server in the background
  local dir="$1" node="$2"
  # shellcheck disable=SC2046
  run_as_broker env $(node_env "$dir" "$node") setsid /usr/lib/rabbitmq/bin/rabbitmq-server \
    >"$dir/$node/log/startup.log" 2>&1 </dev/null &
}

wait_node() {  # <dir> <node>: until the node has booted
  local dir="$1" node="$2"
  if ! ctl "$dir" "$node" wait --timeout 60 "$dir/$node/pid" >/dev/null 2>&1; then
    tail -n 30 "$dir/$node/log/startup.log" >&2 || true
    die "node $node did not start (logs in $dir/$node/log)"
  fi
}

start() {
  local dir="${1:-}"
  [ -x /usr/lib/rabbitmq/bin/rabbitmq-server ] || die "rabbitmq-server is not installed (scripts/setup.sh)"
  if [ -z "$dir" ]; then dir=$(mktemp -d /tmp/bingo-broker.XXXXXX); else mkdir -p "$dir"; fi
  dir=$(cd "$dir" && pwd)
  local user=bingo password
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  make_certificates "$dir"
  local hash
  hash=$(password_hash "$password")
  prepare_node "$dir" main "$user" "$hash"
  prepare_node "$dir" spare "$user" "$hash"
  printf '%s\n' "$password" >"$dir/password"
  chmod 600 "$dir/password" "$dir/server.key"
  if [ "$(id -u)" -eq 0 ]; then chown -R rabbitmq: "$dir"; chown root: "$dir/password"; fi
  chmod 755 "$dir"
  start_node "$dir" main
  start_node "$dir" spare
  wait_node "$dir" main
  wait_node "$dir" spare
  # shellcheck disable=SC1091
  . "$dir/main/ports"
  local main_amqp=$AMQP_PORT main_amqps=$AMQPS_PORT
  # shellcheck disable=SC1091
  . "$dir/spare/ports"
  cat <<EOF
export BINGO_BROKER_DIR=$dir
export BINGO_BROKER_CTL="$(cd "$(dirname "$0")" && pwd)/broker.sh ctl $dir"
export BINGO_AMQP_PORT=$main_amqp
export BINGO_AMQPS_PORT=$main_amqps
export BINGO_AMQP_SPARE_PORT=$AMQP_PORT
export BINGO_AMQP_CA=$dir/ca.pem
export BINGO_AMQP_USER=$user
export BINGO_AMQP_PASSWORD_FILE=$dir/password
EOF
}

stop() {
  local dir="${1:-}"
  [ -n "$dir" ] && [ -d "$dir" ] || die "stop: no broker folder given"
  local node pid tries
  for node in main spare; do
    [ -f "$dir/$node/ports" ] || continue
    pid=$(cat "$dir/$node/pid" 2>/dev/null || true)
    ctl "$dir" "$node" stop >/dev/null 2>&1 || true
    # The node's VM goes on for a moment after the command returns.
    for tries in $(seq 50); do
      [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    # shellcheck disable=SC1090
    . "$dir/$node/ports"
    run_as_broker env HOME="$dir/$node" epmd -port "$EPMD_PORT" -kill >/dev/null 2>&1 || true
  done
  case "$dir" in /tmp/bingo-broker.*) rm -rf "$dir" ;; *) ;; esac
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  ctl) shift; ctl "$@" ;;
  *) die "usage: broker.sh start [DIR] | stop DIR | ctl DIR NODE ARGS..." ;;
esac
