#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelorix.
#   ./run.sh           the display on COM1
#   ./run.sh --demo    the display fed by the built-in simulator on COM1
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
if [[ "${1:-}" == "--demo" ]]; then
  exec scripts/demo
fi
exec ./build/pelorix
