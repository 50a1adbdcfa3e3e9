#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each; every figure is printed as "<name> <value> [unit]".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in build/release/bin/bench_*; do
  echo "== $(basename "$bench")"
  "$bench"
done
