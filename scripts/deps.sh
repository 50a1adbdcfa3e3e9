#!/usr/bin/env bash
# Installs the Debian 12 packages the station needs, only those that are missing.
#   deps.sh build   - to build and run the program
#   deps.sh test    - also what the tests and the fuzz targets need
#   deps.sh demo    - also a virtual display for machines without one
#   deps.sh screenshot - also what scripts/screenshot.sh drives the station with
#   deps.sh package - also what CPack needs to make the .deb (its library dependencies)
set -euo pipefail

build=(cmake g++ ninja-build ccache pkg-config
       qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-qpa-plugins
       libqt6uitools6 libqt6opengl6-dev libxkbcommon-dev qt6-serialport-dev
       fonts-dejavu-core fonts-liberation2
       libmosquitto-dev libssl-dev mosquitto mosquitto-clients)
test=(tzdata poppler-utils clang libclang-rt-14-dev libfuzzer-14-dev)
demo=(xvfb xauth)
screenshot=(xdotool imagemagick)
package=(file dpkg-dev)

wanted=("${build[@]}")
case "${1:-build}" in
  test) wanted+=("${test[@]}") ;;
  demo) wanted+=("${demo[@]}") ;;
  screenshot) wanted+=("${demo[@]}" "${screenshot[@]}") ;;
  package) wanted+=("${package[@]}") ;;
  all) wanted+=("${test[@]}" "${demo[@]}") ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
