#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station in a demo program folder.
# Without a display (no DISPLAY / WAYLAND_DISPLAY) the station runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh demo

demo=${DEMO_DIR:-$PWD/build/demo}
mkdir -p "$demo"
# The program's directory holds its own files: copy the program and its resource files there
# (a symlink would make the link target's folder the program's directory).
cp -f build/release/bin/station build/release/bin/*.uir "$demo/"

run=("$demo/station")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
exec "${run[@]}"
