#!/usr/bin/env bash
# Installs what is missing and builds the station (Release) into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh "${1:-build}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTATION_TESTS=OFF
cmake --build build/release -j "$(nproc)"
