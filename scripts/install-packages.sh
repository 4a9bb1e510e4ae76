#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named on the command line that are missing:
# as root with apt-get, otherwise prints the command to run and fails.
# Packages of another architecture (name:i386) need that architecture in
# dpkg first; root adds it.
set -euo pipefail

missing=()
foreign=()
for package in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] && continue
  missing+=("$package")
  if [[ "$package" == *:* ]]; then
    architecture=${package##*:}
    dpkg --print-foreign-architectures | grep -qx "$architecture" || foreign+=("$architecture")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  for architecture in $(printf '%s\n' "${foreign[@]}" | sort -u); do
    dpkg --add-architecture "$architecture"
  done
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "Missing packages. Run:" >&2
  for architecture in $(printf '%s\n' "${foreign[@]}" | sort -u); do
    echo "  sudo dpkg --add-architecture $architecture" >&2
  done
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
