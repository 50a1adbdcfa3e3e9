#!/usr/bin/env bash
# Takes docs/health.png and docs/review.png from the real station: the demo under a virtual
# display records for a while (Recording > Start with the keyboard), View > Sensor health... is
# captured during the recording; after Recording > Stop, View > Review data file... opens one of
# that recording's data files (its path typed into the file dialog) and the review window is
# captured.
#   screenshots-insight.sh [OUTPUT_DIR]   default docs
#   SHOT_SECONDS=60      seconds of recording before the health window is captured
#   SHOT_SENSOR=3        the sensor whose data file is reviewed (1-8)
#   SHOT_FAULTS="4:overlong:6 2:late:1500"   simulator faults of the demo (see demo-setup.sh), so
#                        the health window shows counters at work; SHOT_FAULTS= for none
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
seconds=${SHOT_SECONDS:-60}
sensor=${SHOT_SENSOR:-3}
bash scripts/build.sh screenshot

work=$(mktemp -d)
export DEMO_FAULTS=${SHOT_FAULTS-"4:overlong:6 2:late:1500"}
sim_pid=$(bash scripts/demo-setup.sh build/release/bin "$work/demo" $((seconds + 300)))
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/shoot.sh" <<'EOF'
set -euo pipefail
demo=$1 out=$2 seconds=$3 sensor=$4

# The window named exactly $1 that is visible now, other than $2; waits up to 20 s for it.
window_named() {
  local name=$1 other=${2:-} id
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null); do
      [[ $id != "$other" ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no window \"$name\"" >&2
  return 1
}

# No window manager: a window gets the keyboard only when given it.
keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window"
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.5
  done
}

capture() {
  local window=$1 file=$2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}

"$demo/station" &
station=$!
main=$(window_named "Sensor Monitoring Station")
sleep 2
keys "$main" alt+r s
sleep "$seconds"

# The health window during the recording: frames, rates and counters of every link.
keys "$main" alt+v h
health=$(window_named "Sensor health")
sleep 3 # a few refreshes, so the rates cover the last seconds
mkdir -p "$out"
capture "$health" "$out/health.png"
xdotool windowunmap --sync "$health"

# Stop, so that the data file is complete, then review it.
keys "$main" alt+r t
sleep 2
file=$(ls "$demo/data/"*"SENSOR $sensor."* | head -n 1)
keys "$main" alt+v r
dialog=$(window_named "Review data file")
keys "$dialog" ctrl+a
xdotool type --delay 20 "$file"
sleep 0.5
xdotool key Return
review=$(window_named "Review data file" "$dialog")
sleep 2
capture "$review" "$out/review.png"
echo "Reviewed $file"

kill "$station"
wait "$station" 2>/dev/null || true
EOF
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/shoot.sh" "$work/demo" "$out" "$seconds" "$sensor"
echo "Wrote $out/health.png and $out/review.png; data files of that recording:"
ls -l "$work/demo/data"
