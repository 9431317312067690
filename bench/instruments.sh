#!/usr/bin/env bash
# The cost of the drawn instruments and the history: a page of two dials and four history graphs
# on show under Xvfb, fed 10 sentences a second and idle, beside today's face fed the same; six
# graphs of 24 hours over a full day of history, fed at 4800 baud, on show and on a page not on
# show (what the rest of the window costs); the history's memory with every quantity recording for
# 24 hours; start-up with a full 24-hour history file beside today's start-up.
#   bench/instruments.sh [SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
source bench/session.sh
export XDG_STATE_HOME=$work/state
mkdir -p "$XDG_STATE_HOME/pelorix"
history=$XDG_STATE_HOME/pelorix/history.sqlite
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

start_xvfb
echo "== CPU under Xvfb over $seconds s (share of one core)"
for mode in fed idle default; do
  rm -f "$history"*
  echo "  $mode: $(./build/bench/instrument-page-bench $mode "$seconds" 2>/dev/null)"
done

echo "== Six graphs of 24 hours over a full day of history, fed as fast as 4800 baud carries, over $seconds s"
for mode in day day-behind; do
  rm -f "$history"*
  ./build/bench/instrument-page-bench fill "$history" >/dev/null
  echo "  $mode: $(./build/bench/instrument-page-bench $mode "$seconds" 2>/dev/null)"
done

echo "== History memory with every quantity recording for 24 hours"
echo "  $(./build/bench/instrument-page-bench memory)"

echo "== Start-up to the first paint with a full 24-hour history file (median of 15)"
rm -f "$history"*
./build/bench/instrument-page-bench fill "$history" >/dev/null
echo "  history file: $(du -k "$history" | cut -f1) KiB"
for kind in pelorix graphs graphs-read day-read; do
  results=$(for _ in $(seq 15); do PROBE_T0_NS=$(date +%s%N) ./build/bench/startup-probe $kind 2>/dev/null; done)
  ms=$(awk '{print $1}' <<<"$results" | median)
  kib=$(awk '{print $3}' <<<"$results" | median)
  printf '  %-12s %8s ms %8s KiB\n' "$kind" "$ms" "$kib"
  if [[ $kind == *-read ]]; then
    echo "  the window's thread taking the history in: $(awk '{print $6}' <<<"$results" | median) ms"
  fi
  eval "${kind//-/_}_ms=$ms"
done
awk -v a="$graphs_ms" -v b="$graphs_read_ms" -v d="$day_read_ms" -v c="$pelorix_ms" \
  'BEGIN {printf "  graphs / today: first paint %.2fx, graphs drawn from the file %.2fx, whole day in %.2fx\n", a / c, b / c, d / c}'
