#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-tarball.sh [ARCHIVE.tar.gz]: unpacks the Linux archive (dist/'s by
# default), runs its install.sh as a user with a scratch HOME, loads the
# installed plug-ins with the installed vsttool, runs uninstall.sh and checks
# that the HOME is as before.
set -euo pipefail
cd "$(dirname "$0")/../.."
archive=$(realpath "${1:-$(ls dist/rotaphon-*-linux-x86_64.tar.gz)}")
scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/.local/bin" "$scratch/unpacked"
tar -xzf "$archive" -C "$scratch/unpacked"
folder=$(ls -d "$scratch"/unpacked/*)
# install.sh takes root for a system install: run it as a user.
user=nobody
[[ $(id -u) -eq 0 ]] || user=$(id -un)
chown -R "$user" "$scratch/home"
as_user() { if [[ $(id -u) -eq 0 ]]; then setpriv --reuid="$user" --regid=nogroup --clear-groups env HOME="$scratch/home" "$@"; else env HOME="$scratch/home" "$@"; fi; }
before=$(cd "$scratch/home" && find . | sort)

as_user sh "$folder/install.sh"
for file in .vst/SorvantaPhaseStereo.so .vst/SorvantaPhaseMono.so .local/bin/vsttool; do
  [[ -f "$scratch/home/$file" ]] || { echo "FAIL: install.sh put no ~/$file" >&2; exit 1; }
done
as_user "$scratch/home/.local/bin/vsttool" info "$scratch/home/.vst/SorvantaPhaseStereo.so" | grep "Effect name"
as_user "$scratch/home/.local/bin/vsttool" info "$scratch/home/.vst/SorvantaPhaseMono.so" | grep "Inputs"
as_user sh "$folder/uninstall.sh"
after=$(cd "$scratch/home" && find . | sort)
if [[ "$before" != "$after" ]]; then
  echo "FAIL: uninstall.sh left the HOME changed:" >&2
  diff <(echo "$before") <(echo "$after") >&2
  exit 1
fi
echo "OK: installed into a scratch HOME, ran, uninstalled without a trace"
