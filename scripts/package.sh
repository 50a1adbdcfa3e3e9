#!/usr/bin/env bash
# Builds the station (Release) and its Debian package: build/release/station_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build/release/station_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh package
(cd build/release && cpack -G DEB)
