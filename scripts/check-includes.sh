#!/usr/bin/env bash
# Fails when an include points upward between the source folders. The layers, from the bottom:
#   core < io < station < ui < app
# A file may include from its own folder and the folders below it; nothing but src/main.cpp
# includes app/. A folder not listed ranks with app: nothing in a listed layer may include it.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    core) echo 0 ;; io) echo 1 ;; station) echo 2 ;; ui) echo 3 ;; app) echo 4 ;; *) echo 4 ;;
  esac
}

status=0
while IFS= read -r -d '' file; do
  rel=${file#src/}
  folder=${rel%%/*}
  [[ "$rel" == "$folder" ]] && folder=app # src/main.cpp is the program's entry point
  own=$(rank "$folder")
  while IFS=: read -r line target; do
    to=${target%%/*}
    [[ -d "src/$to" ]] || continue # a system or Qt header
    if [[ "$to" == app && "$rel" != main.cpp && "$folder" != app ]]; then
      echo "$file:$line: only main.cpp may include app/ ($target)"
      status=1
    elif (( $(rank "$to") > own )); then
      echo "$file:$line: $folder/ must not include $target (it lies above)"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [[ $status -eq 0 ]]; then
  echo "Include directions: fine"
fi
exit $status
