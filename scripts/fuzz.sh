#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a copy of its seed corpus.
#   fuzz.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-30}
export ASAN_OPTIONS=detect_leaks=0
shopt -s nullglob
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  topic=${name#fuzz_}
  work=$(mktemp -d)
  [[ -d fuzz/corpus/$topic ]] && cp -r "fuzz/corpus/$topic/." "$work/"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
