#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer, runs every
# test offscreen, then builds the fuzz targets with clang and runs each for a bounded time.
#   FUZZ_SECONDS=30 (per target; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/check-includes.sh

jobs=$(nproc)
build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTATION_SANITIZE=ON -DSTATION_BENCH=OFF
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j 2 --timeout 600)

fuzz_seconds=${FUZZ_SECONDS:-30}
if [[ "$fuzz_seconds" -gt 0 ]]; then
  fuzz_build=build/fuzz
  cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DSTATION_SANITIZE=ON -DSTATION_FUZZ=ON -DSTATION_TESTS=OFF -DSTATION_BENCH=OFF
  cmake --build "$fuzz_build" -j "$jobs"
  bash scripts/fuzz.sh "$fuzz_build" "$fuzz_seconds"
fi
echo "All tests passed."
