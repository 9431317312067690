#!/usr/bin/env bash
# Peak memory of pelorix-sim --replay against the size of the log. It reads the log a piece at a
# time, so the peak must stay flat from a few megabytes to hundreds (it once grew with the file).
#   bench/replay_memory.sh [MEGABYTES]     (the largest log; default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
largest=${1:-300}
work=$(mktemp -d -t pelorix-replay.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The peak resident size, in kB, of a command run to its end with its output thrown away.
peak_kb() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

./build/pelorix-sim --stdout --fast --count 20000 --seed 3 >"$work/piece.nmea"
piece_kb=$(($(stat -c %s "$work/piece.nmea") / 1024))
echo "== pelorix-sim --replay, peak resident memory against the log's size"
for mb in 1 10 "$largest"; do
  : >"$work/log.nmea"
  for ((kb = 0; kb < mb * 1024; kb += piece_kb)); do cat "$work/piece.nmea" >>"$work/log.nmea"; done
  size=$(($(stat -c %s "$work/log.nmea") / 1000000))
  echo "  ${size} MB log: $(peak_kb ./build/pelorix-sim --replay "$work/log.nmea" --stdout --fast) kB"
done
