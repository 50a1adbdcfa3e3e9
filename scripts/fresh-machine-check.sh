#!/usr/bin/env bash
# Checks the README's commands on a fresh Debian 12: makes a new root with debootstrap (from the
# mirror this machine's apt uses), clones the repository into it and runs inside it (chroot) the
# demo under a virtual display for a limited time, then the test command. Then the Debian package
# built there is installed into a second fresh root and started offscreen. Not part of CI; needs
# root and takes a while (packages, two builds, every test, the fuzz runs).
#   fresh-machine-check.sh [ROOT_DIR]      default /var/tmp/station-fresh (made anew)
#   DEMO_SECONDS=120  how long the demo's station must keep running
#   FUZZ_SECONDS=30   passed on to the test command
# Prints "fresh machine: demo PASS|FAIL, tests PASS|FAIL, package PASS|FAIL" at the end; exit 0
# only if all pass.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/station-fresh}
demo_seconds=${DEMO_SECONDS:-120}
fuzz_seconds=${FUZZ_SECONDS:-30}
[[ $(id -u) -eq 0 ]] || { echo "fresh-machine-check: run as root" >&2; exit 1; }
[[ $root == /*/* && $root != *..* ]] || { echo "fresh-machine-check: give an absolute folder below /" >&2; exit 1; }

# The first Debian mirror named in this machine's apt sources (deb822 or one-line form).
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
           awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }')
if [[ -z $mirror ]]; then
  mirror=$(grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
             grep -v security | awk '{ for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' |
             head -n 1)
fi
[[ -n $mirror ]] || { echo "fresh-machine-check: no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }
echo "Mirror: $mirror"

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

mounts=()
unmount_all() {
  # Whatever still runs inside the new root (a simulator, a virtual display) was started by this
  # check: end exactly those processes, found by their root folder.
  for proc in /proc/[0-9]*; do
    case $(readlink "$proc/root" 2>/dev/null) in
      "$root" | "$root-clean") kill "${proc#/proc/}" 2>/dev/null || true ;;
    esac
  done
  sleep 1
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[i]}" 2>/dev/null || true
  done
}
trap unmount_all EXIT

if findmnt -rn -o TARGET | grep -Eq "^$root(-clean)?/"; then
  echo "fresh-machine-check: something is still mounted under $root; unmount it first" >&2
  exit 1
fi
clean=$root-clean
rm -rf --one-file-system "$root" "$clean"
mkdir -p "$root"
echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 30 "$root.debootstrap.log"; exit 1; }

# The same apt sources as this machine (main, updates, security), and name resolution.
rm -f "$root/etc/apt/sources.list"
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null ||
  echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# A second untouched root for installing the package.
cp -a "$root" "$clean"

# A fresh clone of what is committed.
git clone -q --no-hardlinks "$repo" "$root/root/station"

mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount --bind /sys "$root/sys" && mounts+=("$root/sys")
mount --bind /dev "$root/dev" && mounts+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounts+=("$root/dev/pts")
mkdir -p "$root/dev/shm"

inside() {
  in_root "$root" "$@"
}
in_root() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb CI=true "$@"
}

demo=FAIL
echo "== demo (DEMO_SECONDS=$demo_seconds), log: $root.demo.log"
if inside bash -c "cd /root/station && DEMO_SECONDS=$demo_seconds timeout 5400 bash scripts/demo.sh" \
     >"$root.demo.log" 2>&1; then
  demo=PASS
fi
tail -n 15 "$root.demo.log"

tests=FAIL
echo "== tests, log: $root.test.log"
if inside bash -c "cd /root/station && FUZZ_SECONDS=$fuzz_seconds timeout 7200 bash scripts/test.sh" \
     >"$root.test.log" 2>&1; then
  tests=PASS
fi
tail -n 25 "$root.test.log"

package=FAIL
echo "== package, log: $root.package.log"
mount -t proc proc "$clean/proc" && mounts+=("$clean/proc")
if inside bash -c "cd /root/station && bash scripts/package.sh" >"$root.package.log" 2>&1 &&
   cp "$root"/root/station/build/release/station_*.deb "$clean/root/" &&
   in_root "$clean" bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./root/station_*.deb &&
     sensor-sim --help >/dev/null && cd /tmp && QT_QPA_PLATFORM=offscreen timeout 10 station; [[ $? -eq 124 ]]' \
     >>"$root.package.log" 2>&1; then
  package=PASS
fi
tail -n 5 "$root.package.log"

echo "fresh machine: demo $demo, tests $tests, package $package"
[[ $demo == PASS && $tests == PASS && $package == PASS ]]
