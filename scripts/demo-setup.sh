#!/usr/bin/env bash
# Prepares a demo program folder and starts the sensor simulator for it; prints the simulator's
# process id on stdout (stop it with kill). Used by demo.sh and by the demo test.
#   demo-setup.sh BIN_DIR DEMO_DIR [LIFETIME_SECONDS]
#
# BIN_DIR holds a build's station, its three resource files, sensor-sim and station-democonfig.
# DEMO_DIR receives a copy of the station and its resource files (a copy, not a symlink: the
# program's directory is where the real file lies), "SerialPorts.ini" written by the simulator,
# a fresh "StartupFile.cfg" and the folder data/ for the data files.
# Eight sensors: 1-4 over TCP on 127.0.0.1 (free ports), 5-8 on pseudo-terminals mapped as COM 1-4.
# With LIFETIME_SECONDS the simulator ends by itself after that time at the latest.
#
# DEMO_MQTT=1: also starts Debian's mosquitto on a free 127.0.0.1 port with its own configuration
# (DEMO_DIR/mqtt/mosquitto.conf, log in DEMO_DIR/mqtt/mosquitto.log) and writes "Publishing.ini" so
# the station publishes its readings there under the topic prefix "station/demo". The broker's
# process id goes to DEMO_DIR/mqtt/mosquitto.pid and its port to DEMO_DIR/mqtt/port; it ends after
# LIFETIME_SECONDS too. Without DEMO_MQTT the "Publishing.ini" such a demo wrote is removed.
#
# DEMO_FAULTS="N:MODE ...": sensor N misbehaves as the simulator's fault MODE says (for example
# "4:overlong:6 2:late:1500"), to show what the station and its health window make of it.
set -euo pipefail
bin=$(cd "$1" && pwd)
demo=$2
lifetime=${3:-}
mkdir -p "$demo/data"
demo=$(cd "$demo" && pwd)

# Link kind and number, GF set value, GF spread of the simulator, tolerance in the station.
# The simulator keeps GF within its spread about 95 % of the time: a tolerance equal to the
# spread shows a red reading now and then, a narrower one (sensors 3 and 7) more often.
sensors=(
  "tcp 0 50 2 2"
  "tcp 0 35 1.5 1.5"
  "tcp 0 80 4 3"
  "tcp 0 120 5 5"
  "com 1 20 1 1"
  "com 2 65 3 3"
  "com 3 95 2.5 1.5"
  "com 4 150 6 6"
)

# A simulator left over from an earlier demo in this folder holds its pseudo-terminals: end it.
pidfile=$demo/sensor-sim.pid
if [[ -s $pidfile ]]; then
  old=$(<"$pidfile")
  if [[ -r /proc/$old/cmdline ]] && tr '\0' ' ' <"/proc/$old/cmdline" | grep -q sensor-sim; then
    kill "$old" 2>/dev/null || true
  fi
  rm -f "$pidfile"
fi

# The same for a broker of an earlier demo with DEMO_MQTT.
mqtt=$demo/mqtt
if [[ -s $mqtt/mosquitto.pid ]]; then
  old=$(<"$mqtt/mosquitto.pid")
  if [[ -r /proc/$old/cmdline ]] && tr '\0' ' ' <"/proc/$old/cmdline" | grep -q mosquitto; then
    kill "$old" 2>/dev/null || true
  fi
  rm -f "$mqtt/mosquitto.pid"
fi

for file in station TenvikV47.uir TenvikConfV47.uir TenvikPWCtrlV47.uir; do
  cp -f "$bin/$file" "$demo/$file"
done

declare -A faults=()
for f in ${DEMO_FAULTS:-}; do
  faults[${f%%:*}]=${f#*:}
done

args=()
n=0
for s in "${sensors[@]}"; do
  n=$((n + 1))
  read -r kind number set spread _ <<<"$s"
  if [[ $kind == tcp ]]; then
    args+=(--tcp "$number" --gf "$set:$spread")
  else
    args+=(--pty --com "$number" --gf "$set:$spread")
  fi
  if [[ -n ${faults[$n]:-} ]]; then
    args+=(--fault "${faults[$n]}")
  fi
done
args+=(--write-ports "$demo/SerialPorts.ini")

log=$demo/sensor-sim.log
rm -f "$log" "$demo/SerialPorts.ini"
launcher=()
[[ -n $lifetime ]] && launcher=(timeout "$lifetime")
# The simulator runs on after this script; its output goes to the log, not to our caller.
"${launcher[@]}" "$bin/sensor-sim" "${args[@]}" >"$log" 2>&1 </dev/null &
pid=$!
echo "$pid" >"$pidfile"

for _ in $(seq 200); do
  grep -qx ready "$log" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "demo-setup: the sensor simulator did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -qx ready "$log"; then
  echo "demo-setup: the sensor simulator is not ready after 20 s" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi

# "sensor 1 tcp 127.0.0.1:40001" gives the port the station must connect to.
specs=()
i=0
for s in "${sensors[@]}"; do
  i=$((i + 1))
  read -r kind number set _ tol <<<"$s"
  if [[ $kind == tcp ]]; then
    address=$(awk -v n="$i" '$1 == "sensor" && $2 == n && $3 == "tcp" { print $4 }' "$log")
    [[ -n $address ]] || { echo "demo-setup: no TCP address for sensor $i" >&2; kill "$pid"; exit 1; }
    specs+=("tcp:${address%:*}:${address##*:}:$set:$tol")
  else
    specs+=("com:$number:$set:$tol")
  fi
done
if ! "$bin/station-democonfig" "$demo/StartupFile.cfg" "$demo/data" "${specs[@]}"; then
  kill "$pid" 2>/dev/null || true
  exit 1
fi

# Whether something accepts connections on 127.0.0.1:$1.
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts mosquitto on a port nobody listens on; another program may take the port in between, so
# a broker that ends at once is tried again on another one.
start_broker() {
  local broker port broker_pid
  broker=$(command -v mosquitto || echo /usr/sbin/mosquitto)
  if [[ ! -x $broker ]]; then
    echo "demo-setup: mosquitto is not installed (bash scripts/deps.sh installs it)" >&2
    return 1
  fi
  mkdir -p "$mqtt"
  for _ in $(seq 20); do
    port=$((49152 + (RANDOM * 32768 + RANDOM) % 16000))
    accepts "$port" && continue
    cat >"$mqtt/mosquitto.conf" <<CONF
# The demo's own broker: reachable from this machine only, nothing kept on disk.
listener $port 127.0.0.1
allow_anonymous true
persistence false
log_dest stdout
CONF
    "${launcher[@]}" "$broker" -c "$mqtt/mosquitto.conf" >"$mqtt/mosquitto.log" 2>&1 </dev/null &
    broker_pid=$!
    for _ in $(seq 100); do
      if accepts "$port"; then
        echo "$broker_pid" >"$mqtt/mosquitto.pid"
        echo "$port" >"$mqtt/port"
        return 0
      fi
      kill -0 "$broker_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$broker_pid" 2>/dev/null || true
  done
  echo "demo-setup: the MQTT broker did not start:" >&2
  cat "$mqtt/mosquitto.log" >&2
  return 1
}

if [[ ${DEMO_MQTT:-0} == 1 ]]; then
  if ! start_broker; then
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  # The station reads it at start-up; Configuration > Publishing... shows and changes it.
  cat >"$demo/Publishing.ini" <<INI
[Publishing]
Enable publishing = 1
Broker host = "127.0.0.1"
Broker port = $(<"$mqtt/port")
Client id = "station-demo"
Topic prefix = "station/demo"
QoS = 1
INI
elif [[ -d $mqtt ]]; then
  # Left by a demo with DEMO_MQTT: the plain demo does not publish.
  rm -rf "$mqtt" "$demo/Publishing.ini"
fi
echo "$pid"
