#!/usr/bin/env bash
# Runs the Wayland tests on Weston's headless backend (a 1024 x 600 output, no screen needed):
#   on_weston.sh WINDOW_SYSTEM_TEST PELORIX PELORIX_SIM
# 1. WINDOW_SYSTEM_TEST, a Qt test that drives the window through full screen and night mode;
# 2. the pelorix program itself, started as a kiosk would start it (--night --fullscreen) and fed
#    by pelorix-sim: it must keep running, and its options must not end up in the settings file.
set -euo pipefail
wayland_test=$1 pelorix=$2 sim=$3

command -v weston >/dev/null || { echo "on_weston: weston is not installed (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d -t pelorix-weston.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/pelorix/ports"
weston --backend=headless-backend.so --socket=pelorix-test --width=1024 --height=600 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/pelorix-test ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/pelorix-test ]] || { cat "$work/weston.log" >&2; echo "on_weston: weston did not start" >&2; exit 1; }
export WAYLAND_DISPLAY=pelorix-test QT_QPA_PLATFORM=wayland

echo "== $wayland_test"
"$wayland_test"

echo "== pelorix --night --fullscreen on Weston, fed by pelorix-sim"
"$sim" --port 1 --seed 3 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -L $XDG_CONFIG_HOME/pelorix/ports/com1 ]] && break; sleep 0.1; done
"$pelorix" --night --fullscreen >"$work/pelorix.log" 2>&1 &
pelorix_pid=$!
pids+=($pelorix_pid)
sleep 3
if ! kill -0 "$pelorix_pid" 2>/dev/null; then
  cat "$work/pelorix.log" >&2
  echo "on_weston: pelorix stopped on Wayland" >&2
  exit 1
fi
# The run's options are not the user's settings.
if [[ -e $XDG_CONFIG_HOME/pelorix/pelorix.ini ]]; then
  echo "on_weston: the start options were written to the settings file" >&2
  exit 1
fi
echo "pelorix is running on Wayland"
