#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time on a copy of its seed corpus and prints
# the CPU time each one used ("fuzz_cpu_seconds <target> ..."). Stops with an error at the first
# target that finds something; the input that shows it is kept in BUILD_DIR/fuzz-artifacts/.
#   fuzz.sh BUILD_DIR SECONDS_PER_TARGET [TOPIC_PATTERN]
# Longer runs on demand, e.g. `scripts/fuzz.sh build/fuzz 3600 sensorlink` fuzzes fuzz_sensorlink for an hour.
# FUZZ_KEEP=1 merges the inputs a run found into fuzz/corpus/<topic> (review before committing).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-30}
pattern=${3:-}
export ASAN_OPTIONS=detect_leaks=0 # system libraries (fontconfig) keep memory until exit
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
shopt -s nullglob
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  topic=${name#fuzz_}
  [[ -n "$pattern" && "$topic" != *$pattern* ]] && continue
  work=$(mktemp -d)
  log=$(mktemp)
  [[ -d fuzz/corpus/$topic ]] && cp -r "fuzz/corpus/$topic/." "$work/"
  echo "== $name for ${seconds}s"
  TIMEFORMAT="fuzz_cpu_seconds $name %U user %S sys"
  status=0
  time "$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work" >"$log" 2>&1 || status=$?
  grep -E '^(stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)|Done)' "$log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 80 "$log"
    echo "$name found a problem (exit $status); its input is in $artifacts/"
    exit 1
  fi
  if [[ "${FUZZ_KEEP:-0}" == 1 ]]; then
    mkdir -p "fuzz/corpus/$topic"
    "$target" -merge=1 "fuzz/corpus/$topic" "$work" >/dev/null 2>&1
  fi
  rm -rf "$work" "$log"
done
