#!/usr/bin/env bash
# Idle CPU with the shallow-water alarm armed and no data: the port open and silent, so that the
# alarm goes to DEPTH LOST after the page lifetime, flashes its band and plays its tone. Under Xvfb,
# with a PulseAudio null sink of its own (tests/watch/with_null_sink.sh), so the tone really plays.
#   bench/idle_alarm.sh [SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ -x build/pelorix ]] || scripts/build

if [[ -z "${PULSE_SERVER:-}" ]]; then
  exec tests/watch/with_null_sink.sh "$0" "$@"
fi

work=$(mktemp -d -t pelorix-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
ports=$XDG_CONFIG_HOME/pelorix/ports
mkdir -p "$ports"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
cpu_percent() {  # PID SECONDS: share of one core the process used over that time
  local before after
  before=$(ticks "$1"); sleep "$2"; after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$2" 'BEGIN {printf "%.3f", 100 * t / hz / s}'
}

/usr/bin/python3 -c 'import os, pty, sys, time
master, slave = pty.openpty(); os.symlink(os.ttyname(slave), sys.argv[1]); time.sleep(1e6)' \
  "$ports/com1" &
pids+=($!)
sleep 0.5
server=${PELORIX_SOUND_SERVER_PID:?}

measure() {  # LABEL [ENVIRONMENT...]
  env "${@:2}" ./build/pelorix >/dev/null 2>&1 &
  pelorix=$!; pids+=($pelorix)
  sleep 13  # past the page lifetime: an armed alarm has gone to DEPTH LOST
  local server_before server_after
  server_before=$(ticks "$server")
  echo "  $1: pelorix $(cpu_percent $pelorix "$seconds") % of one core," \
       "sound server $(awk -v a="$server_before" -v b="$(ticks "$server")" -v hz="$hz" -v s="$seconds" \
                       'BEGIN {printf "%.3f", 100 * (b - a) / hz / s}') %"
  kill $pelorix; wait $pelorix 2>/dev/null || true
}

echo "== Port open, no data, ${seconds} s, from 13 s after start"
measure "alarm off"
printf '[alarm]\narmed=true\nlimit_metres=2\n' > "$XDG_CONFIG_HOME/pelorix/pelorix.ini"
measure "alarm armed (DEPTH LOST, band flashing, tone playing)"
measure "alarm armed, no sound server (band flashing only)" PULSE_SERVER=unix:/nonexistent
