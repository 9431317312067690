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

source bench/session.sh
start_xvfb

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
