#!/usr/bin/env bash
# Idle CPU of pelorix with each network source connected and silent: TCP (a server that never
# sends), UDP (a bound port nobody sends to), Signal K (a server that says hello, then nothing).
# The 15 s silence limit makes TCP and Signal K reconnect during the run, as on a boat.
#   bench/idle_sources.sh [SECONDS]     (default 60; QT_QPA_PLATFORM defaults to offscreen)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
source bench/session.sh

idle() {  # NAME ADDRESS [SERVER KIND]
  local name=$1 address=$2
  ./build/pelorix --source "$address" >/dev/null 2>&1 &
  local pelorix=$!; pids+=($pelorix)
  sleep 2
  echo "  $name ($address): $(cpu_percent $pelorix "$seconds") % of one core over $seconds s"
  kill $pelorix; wait $pelorix 2>/dev/null || true
}

tcp_port=$(free_port)
python3 bench/silent_servers.py tcp "$tcp_port" & pids+=($!)
ws_port=$(free_port)
python3 bench/silent_servers.py ws "$ws_port" & pids+=($!)
sleep 0.5
echo "== Idle: each network source connected, no data"
idle TCP "tcp://127.0.0.1:$tcp_port"
idle UDP "udp://:$(free_port)"
idle "Signal K" "ws://127.0.0.1:$ws_port"
