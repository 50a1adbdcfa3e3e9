#!/usr/bin/env bash
# Takes docs/screenshot.png from the real station: the demo under a virtual display, Recording >
# Start chosen with the keyboard, the main window captured after some seconds of recording.
#   screenshot.sh [OUTPUT.png] [PAGE]   PAGE 1 (sensors 1-4, default) or 2 (sensors 5-8)
#   SHOT_SECONDS=120  seconds of recording before the picture
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
page=${2:-1}
bash scripts/build.sh screenshot

work=$(mktemp -d)
sim_pid=$(bash scripts/demo-setup.sh build/release/bin "$work/demo" 600)
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/shoot.sh" <<'EOF'
set -euo pipefail
demo=$1 out=$2 page=$3 seconds=$4
"$demo/station" &
station=$!
window=$(xdotool search --sync --onlyvisible --name "^Sensor Monitoring Station$" | head -n 1)
sleep 2
# No window manager: give the window the keyboard directly.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+r
sleep 0.5
xdotool key s
if [[ $page == 2 ]]; then
  sleep 1
  xdotool key --window "$window" alt+v
  sleep 0.5
  xdotool key Down Down Return
fi
sleep "$seconds"
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
kill "$station"
wait "$station" 2>/dev/null || true
EOF
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/shoot.sh" "$work/demo" "$out" "$page" "${SHOT_SECONDS:-120}"
echo "Wrote $out; data files of that recording:"
ls -l "$work/demo/data"
