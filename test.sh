#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   ./test.sh              the normal build (build/)
#   ./test.sh --sanitize   the same tests built with ASan+UBSan (build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
build_options=()
dir=build
if [[ "${1:-}" == "--sanitize" ]]; then
  build_options+=(--sanitize)
  dir=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
scripts/build "${build_options[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --parallel 2 --timeout 300
