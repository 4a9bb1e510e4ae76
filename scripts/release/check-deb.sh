#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-deb.sh [PACKAGE.deb]: installs the Debian package (dist/'s by
# default) with apt-get into a fresh Debian 12 root that debootstrap makes
# from the mirror apt's sources name, runs the installed vsttool on the
# installed plug-in, purges the package and checks that it left no file
# behind. Needs root; takes a few minutes (most of it debootstrap).
set -euo pipefail
cd "$(dirname "$0")/../.."
package=$(realpath "${1:-$(ls dist/rotaphon_*_amd64.deb)}")
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[[ -n "$mirror" ]] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
root=$(mktemp -d)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

echo "== debootstrap bookworm from $mirror"
start=$SECONDS
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; exit 1; }
rm -f "$root.log"
echo "made in $((SECONDS - start)) s"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# What is there before, to tell what the package leaves behind.
snapshot() { in_root find /usr /etc /opt -xdev | sort; }
in_root apt-get update -q >/dev/null
before=$(snapshot)

cp "$package" "$root/tmp/"
start=$SECONDS
in_root apt-get install -y -q --no-install-recommends "/tmp/${package##*/}"
echo "installed in $((SECONDS - start)) s"
in_root vsttool --version
in_root vsttool info /usr/lib/vst/SorvantaPhaseStereo.so | head -n 8
in_root vsttool info /usr/lib/vst/SorvantaPhaseMono.so >/dev/null

in_root apt-get purge -y -q --autoremove rotaphon >/dev/null
left=$(comm -13 <(echo "$before") <(snapshot))
if [[ -n "$left" ]]; then
  echo "FAIL: the purge left these behind:" >&2
  echo "$left" >&2
  exit 1
fi
echo "OK: installed, ran, and purged without a trace"
