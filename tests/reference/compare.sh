#!/usr/bin/env bash
# Runs `pelorix-readout --values` over a log and compares its values with the Signal K project's
# NMEA 0183 parser's (compare_with_signalk.js), from the Signal K server tree that
# scripts/install-signalk-server installs.
#   compare.sh READOUT NODE_MODULES QUANTITY_H [--every-rule] LOG
set -euo pipefail
readout=$1 modules=$2 header=$3
shift 3
every_rule=()
if [[ $1 == --every-rule ]]; then
  every_rule=(--every-rule)
  shift
fi
log=$1
values=$(mktemp)
trap 'rm -f "$values"' EXIT
"$readout" --values "$log" > "$values"
NODE_PATH=$modules node "$(dirname "$0")/compare_with_signalk.js" "${every_rule[@]}" "$log" \
  "$values" "$header"
