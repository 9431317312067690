#!/usr/bin/env bash
# The data monitor kept open under a noisy 115200-baud flood for a long time, on an X display of
# its own: the window's CPU share interval by interval, and the first five minutes against the
# last five (a third of a shorter run). A monitor whose repaints grow with what it has seen shows
# here as a climbing share.
#   bench/monitor_soak.sh [MINUTES [NOISE]]     (default 30 minutes, noise 0.001 a byte)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
noise=${2:-0.001}
source bench/session.sh
start_xvfb
./build/bench/monitor-flood-bench --soak "$minutes" "$noise"
