#!/usr/bin/env bash
# The same corpus through Pelorix and through peer parsers, side by side.
#   bench/peers.sh [RUNS]       (default 5; medians are reported)
# Each program must print proof that it decoded (a count or a sum), which is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
source bench/prepare.sh
sentences=$(grep -c $'\r$' "$corpus")
if [[ ! -d bench/node_modules/@signalk/nmea0183-signalk || ! -d bench/node_modules/nmea-simple ]]; then
  npm install --prefix bench --no-audit --no-fund --no-save @signalk/nmea0183-signalk nmea-simple \
    >/dev/null
fi

# name | command | check on its output (a bash test on $out)
before=()
if [[ -n ${PELORIX_BEFORE:-} ]]; then  # another build of pelorix-readout, such as the commit before
  before=("pelorix-readout --final, before|$PELORIX_BEFORE --final $corpus|[[ \$(grep -c -v -- '- - - - -' <<<\"\$out\") == 8 ]]")
fi
peers=(
  "yardstick: find CR LF (memchr)|build/bench/yardstick-crlf $corpus|[[ \$out == $sentences ]]"
  "pelorix-readout --final|build/pelorix-readout --final $corpus|[[ \$(grep -c -v -- '- - - - -' <<<\"\$out\") == 8 ]]"
  "${before[@]}"
  "naive split + strtod, no formatting|build/bench/naive-split $corpus|[[ \${out%% *} == $sentences ]]"
  "nmea-simple (node)|node bench/peers/nmea_simple_peer.js $corpus|[[ \${out%% *} == $sentences ]]"
  "Signal K nmea0183-signalk (node)|node bench/peers/signalk_peer.js $corpus|[[ \${out%% *} -gt $((sentences / 2)) ]]"
  "gpsdecode (gpsd-clients)|bench/peers/gpsdecode_peer.sh $corpus|[[ \$out -gt $((sentences / 2)) ]]"
  "pynmea2 (python3-nmea2)|/usr/bin/python3 bench/peers/pynmea2_peer.py $corpus|[[ \${out%% *} == $sentences ]]"
)

declare -A rate
printf '%s sentences, %s runs each, median wall time of the whole process\n\n' "$sentences" "$runs"
for peer in "${peers[@]}"; do
  IFS='|' read -r name command check <<<"$peer"
  times=()
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    out=$(eval "$command")
    end=$(date +%s%N)
    eval "$check" || { echo "$name did not decode: $out" >&2; exit 1; }
    times+=($(((end - start) / 1000)))
  done
  us=$(printf '%s\n' "${times[@]}" | median)
  rate[$name]=$(awk -v n="$sentences" -v us="$us" 'BEGIN {printf "%.0f", n / (us / 1e6)}')
  proof=$(tr '\n' ' ' <<<"$out" | cut -c1-48)
  printf '  %-40s %8.3f s  %12s sentences/s   (proof: %s)\n' "$name" \
    "$(awk -v us="$us" 'BEGIN {print us / 1e6}')" "${rate[$name]}" "$proof"
done
echo
yard=${rate["yardstick: find CR LF (memchr)"]}
pel=${rate["pelorix-readout --final"]}
printf '  %-40s %14s %14s\n' "" "of yardstick" "Pelorix is"
for peer in "${peers[@]}"; do
  name=${peer%%|*}
  awk -v n="$name" -v r="${rate[$name]}" -v y="$yard" -v p="$pel" \
    'BEGIN {printf "  %-40s %13.3fx %13.1fx\n", n, r / y, p / r}'
done
