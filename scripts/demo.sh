#!/usr/bin/env bash
# Installs what is missing, builds (Release), starts the sensor simulator with eight sensors and
# the station in a demo program folder (build/demo, or DEMO_DIR) set up to record all eight.
# Choose Recording > Start in the station. The simulator ends when the station does.
# Without a display (no DISPLAY / WAYLAND_DISPLAY) the station runs under xvfb-run.
#   DEMO_SECONDS=N  end the station after N seconds (for unattended checks; exit 0 if it ran
#                   that long)
#   DEMO_MQTT=1     also start an MQTT broker (Debian's mosquitto on a free 127.0.0.1 port) that
#                   the station publishes every reading to, and show how to watch them arrive
#   DEMO_FAULTS="N:MODE ..."  simulated sensor N misbehaves as the simulator's fault MODE says
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh demo

demo=${DEMO_DIR:-$PWD/build/demo}
sim_pid=$(bash scripts/demo-setup.sh build/release/bin "$demo")
broker_pid=
stop_helpers() {
  kill "$sim_pid" 2>/dev/null || true
  [[ -z $broker_pid ]] || kill "$broker_pid" 2>/dev/null || true
}
trap stop_helpers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "Sensor simulator running (pid $sim_pid):"
grep '^sensor ' "$demo/sensor-sim.log" | sed 's/^/  /'
if [[ ${DEMO_MQTT:-0} == 1 ]]; then
  broker_pid=$(<"$demo/mqtt/mosquitto.pid")
  port=$(<"$demo/mqtt/port")
  echo "MQTT broker running (pid $broker_pid): mosquitto on 127.0.0.1:$port, configuration $demo/mqtt/mosquitto.conf."
  echo "The station publishes every reading to it ($demo/Publishing.ini). To watch them arrive, run in another terminal:"
  echo "  mosquitto_sub -h 127.0.0.1 -p $port -v -t 'station/demo/#'"
fi
echo "Station: $demo/station. Choose Recording > Start; data files go to $demo/data."

run=("$demo/station")
if [[ -n ${DEMO_SECONDS:-} ]]; then
  run=(timeout "$DEMO_SECONDS" "${run[@]}")
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
status=0
"${run[@]}" || status=$?
if [[ -n ${DEMO_SECONDS:-} && $status -eq 124 ]]; then
  echo "The station ran for $DEMO_SECONDS s and was ended."
  status=0
fi
exit "$status"
