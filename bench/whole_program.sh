#!/usr/bin/env bash
# Whole-program figures with public tools: idle CPU, CPU under load, latency, start-up and memory.
#   bench/whole_program.sh [IDLE_SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
idle_seconds=${1:-60}
source bench/prepare.sh

source bench/session.sh
start_xvfb

echo "== Idle: port open, no data, ${idle_seconds} s"
/usr/bin/python3 -c 'import os, pty, sys, time
master, slave = pty.openpty(); os.symlink(os.ttyname(slave), sys.argv[1]); time.sleep(1e6)' \
  "$ports/com1" &
pids+=($!)
sleep 0.5
./build/pelorix >/dev/null 2>&1 &
pelorix=$!; pids+=($pelorix)
sleep 2
echo "  pelorix: $(cpu_percent $pelorix "$idle_seconds") % of one core"
kill $pelorix; wait $pelorix 2>/dev/null || true
rm -f "$ports/com1"

bench/idle_sources.sh "$idle_seconds"

for mode in "--baud 115200" "--fast"; do
  echo "== Fed by pelorix-sim $mode, 20 s"
  ./build/pelorix-sim --port 1 $mode --seed 5 2>/dev/null &
  sim=$!; pids+=($sim)
  while [[ ! -L $ports/com1 ]]; do sleep 0.05; done
  ./build/pelorix >/dev/null 2>&1 &
  pelorix=$!; pids+=($pelorix)
  sleep 2
  echo "  pelorix: $(cpu_percent $pelorix 20) % of one core"
  kill $pelorix $sim; wait $pelorix $sim 2>/dev/null || true
done

echo "== Latency, CR LF at the pseudo-terminal or the TCP socket to the read-out's text"
./build/bench/latency-bench 10000 2>/dev/null | sed 's/^/  /'

echo "== Start-up to the window's first paint, and peak RSS then (median of 15)"
for kind in pelorix bare; do
  results=$(for _ in $(seq 15); do PROBE_T0_NS=$(date +%s%N) ./build/bench/startup-probe $kind 2>/dev/null; done)
  ms=$(awk '{print $1}' <<<"$results" | median)
  kib=$(awk '{print $3}' <<<"$results" | median)
  printf '  %-8s %8s ms %8s KiB\n' "$kind" "$ms" "$kib"
  eval "${kind}_ms=$ms ${kind}_kib=$kib"
done
awk -v a="$pelorix_ms" -v b="$bare_ms" -v c="$pelorix_kib" -v d="$bare_kib" \
  'BEGIN {printf "  pelorix / bare: start-up %.2fx, peak RSS %.2fx\n", a / b, c / d}'

echo "== Instructions per sentence (valgrind callgrind, pelorix-readout --final, 100,000 sentences)"
head -n 100000 "$corpus" > "$work/100k.nmea"
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  ./build/pelorix-readout --final "$work/100k.nmea" >/dev/null 2>"$work/callgrind.log"
total=$(grep -E '^summary:|^totals:' "$work/callgrind.out" | head -1 | awk '{print $2}')
awk -v t="$total" 'BEGIN {printf "  %d instructions in all, %.0f per sentence\n", t, t / 100000}'

echo "== Memory flat: peak RSS of pelorix-readout after 100,000 and 10,000,000 sentences"
for _ in $(seq 10); do cat "$corpus"; done > "$work/10m.nmea"
small=$(/usr/bin/time -f %M ./build/pelorix-readout --final "$work/100k.nmea" 2>&1 >/dev/null)
large=$(/usr/bin/time -f %M ./build/pelorix-readout --final "$work/10m.nmea" 2>&1 >/dev/null)
echo "  100,000: $small KiB   10,000,000: $large KiB   difference: $((large - small)) KiB"
echo "== Allocations per sentence while decoding (valgrind, pelorix-readout --final)"
for file in 100k 10m; do
  [[ $file == 10m ]] && head -n 1000000 "$work/10m.nmea" > "$work/1m.nmea" && file=1m
  allocs=$(valgrind ./build/pelorix-readout --final "$work/$file.nmea" 2>&1 >/dev/null |
    grep 'total heap usage' | sed -E 's/.*usage: ([0-9,]+) allocs.*/\1/' | tr -d ,)
  echo "  $file sentences: $allocs heap allocations in the whole process"
done
