#!/usr/bin/env bash
# What sharing costs. pelorix reads a 115200-baud stream from pelorix-sim on a pseudo-terminal:
# without a share, and sharing it with 32 clients that read everything; then idle, sharing on a
# silent TCP source with no data; then the memory with 32 clients that read nothing, sampled until
# the share has closed them (their bound fills in some 30 s at this rate, 30 s more and they go).
#   bench/share.sh [SECONDS]     (default 60 for each CPU figure; QT_QPA_PLATFORM: offscreen)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
source bench/session.sh
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

./build/pelorix-sim --port 1 --baud 115200 --seed 5 2>/dev/null &
pids+=($!)
sleep 1

fed() {  # NAME [PELORIX OPTIONS...]: CPU of pelorix on the simulator, with clients if `clients`
  local name=$1; shift
  ./build/pelorix "$@" >/dev/null 2>&1 &
  local pelorix=$!; pids+=($pelorix)
  sleep 2
  local readers=
  if [[ -n ${clients:-} ]]; then
    python3 bench/share_clients.py "$clients" 32 read & readers=$!; pids+=($readers)
    sleep 1
  fi
  echo "  $name: $(cpu_percent $pelorix "$seconds") % of one core over $seconds s"
  [[ -n $readers ]] && { kill $readers; wait $readers 2>/dev/null || true; }
  kill $pelorix; wait $pelorix 2>/dev/null || true
}

echo "== Fed at 115200 baud by pelorix-sim"
fed "not sharing"
port=$(free_port)
clients=$port fed "sharing with 32 clients reading" --share "$port"
clients=

echo "== Idle: a silent TCP source, sharing on, no clients"
tcp_port=$(free_port)
python3 bench/silent_servers.py tcp "$tcp_port" & pids+=($!)
sleep 0.5
port=$(free_port)
./build/pelorix --source "tcp://127.0.0.1:$tcp_port" --share "$port" >/dev/null 2>&1 &
pelorix=$!; pids+=($pelorix)
sleep 2
echo "  $(cpu_percent $pelorix "$seconds") % of one core over $seconds s"
kill $pelorix; wait $pelorix 2>/dev/null || true

echo "== Memory: 32 clients that read nothing, at 115200 baud"
port=$(free_port)
./build/pelorix --share "$port" >/dev/null 2>&1 &
pelorix=$!; pids+=($pelorix)
sleep 3
before=$(rss_kib $pelorix)
python3 bench/share_clients.py "$port" 32 stall & pids+=($!)
peak=$before
for ((t = 1; t <= 80; t++)); do
  sleep 1
  now=$(rss_kib $pelorix)
  ((now > peak)) && peak=$now
  ((t % 10 == 0)) && echo "  after $t s: RSS $now KiB, clients $(ss -Htn state established "( sport = :$port )" 2>/dev/null | wc -l)"
done
echo "  RSS before the clients $before KiB, highest $peak KiB (+$((peak - before)) KiB), at the end $(rss_kib $pelorix) KiB"
kill $pelorix; wait $pelorix 2>/dev/null || true
