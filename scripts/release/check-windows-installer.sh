#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-windows-installer.sh [SETUP.exe]: runs the Windows installer
# (dist/'s by default) silently under Wine in a fresh prefix, twice: into the
# default folders, then with /D= and /VST32= folders. Each time it checks the
# files and the uninstall entry in the registry, loads the installed DLLs with
# the installed vsttool.exe (the x86 ones with the x86 vsttool.exe of the
# release's zip), runs the uninstaller silently and checks that every file
# the installer put there and the entry are gone.
set -euo pipefail
cd "$(dirname "$0")/../.."
setup=$(realpath "${1:-$(ls dist/rotaphon-*-windows-setup.exe)}")
zip=${setup%-setup.exe}.zip
source scripts/wine-prefix.sh
wine_prefix_start
drive=$WINEPREFIX/drive_c
# The 64-bit registry view, where Add/Remove Programs looks on 64-bit Windows.
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Rotaphon'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; wine_prefix_stop' EXIT
unzip -q "$zip" -d "$scratch"
x86_tool=$(ls "$scratch"/*/x86/vsttool.exe)

# Files of the prefix a program may leave (temporary files and Wine's own aside).
files() { (cd "$drive" && find . -type f ! -path './windows/*' ! -path './users/*/Temp/*' ! -path './users/*/AppData/*' | sort); }
wine_run() { cmake/wine-run.sh "$@" </dev/null; }

# check_install SETUP_OPTIONS VST64 VST32: unix folders relative to drive_c.
check_install() {
  local options=$1 vst64=$2 vst32=$3
  local before after left
  before=$(files)
  echo "== setup.exe /S $options"
  # shellcheck disable=SC2086
  wine_run "$setup" /S $options
  for file in "$vst64/SorvantaPhaseStereo.dll" "$vst64/SorvantaPhaseMono.dll" "$vst32/SorvantaPhaseStereo.dll" \
      "$vst32/SorvantaPhaseMono.dll" "Program Files/Rotaphon/vsttool.exe" "Program Files/Rotaphon/uninstall.exe"; do
    [[ -f "$drive/$file" ]] || { echo "FAIL: no C:/$file" >&2; exit 1; }
  done
  comm -13 <(echo "$before") <(files) | sed 's/^/  installed /'
  wine reg query "$key" /reg:64 </dev/null | tr -d '\r' | grep -E 'DisplayName|DisplayVersion|Publisher|UninstallString|Vst' \
    || { echo "FAIL: no uninstall entry" >&2; exit 1; }
  wine_run "$drive/Program Files/Rotaphon/vsttool.exe" info "C:\\${vst64//\//\\}\\SorvantaPhaseStereo.dll" | head -n 4
  wine_run "$drive/Program Files/Rotaphon/vsttool.exe" info "C:\\${vst64//\//\\}\\SorvantaPhaseMono.dll" >/dev/null
  wine_run "$x86_tool" info "C:\\${vst32//\//\\}\\SorvantaPhaseStereo.dll" | grep "Effect name"
  echo "== uninstall.exe /S"
  wine_run "$drive/Program Files/Rotaphon/uninstall.exe" /S
  # The uninstaller runs on from a copy of itself in the temporary folder.
  for _ in $(seq 60); do
    [[ -e "$drive/Program Files/Rotaphon" ]] || break
    sleep 1
  done
  left=$(comm -13 <(echo "$before") <(files))
  if [[ -n "$left" ]]; then
    echo "FAIL: the uninstaller left these behind:" >&2
    echo "$left" >&2
    exit 1
  fi
  if wine reg query "$key" /reg:64 </dev/null >/dev/null 2>&1; then
    echo "FAIL: the uninstall entry is still there" >&2
    exit 1
  fi
  echo "OK: every file and the uninstall entry gone"
}

check_install "" "Program Files/Common Files/VST2" "Program Files (x86)/Common Files/VST2"
check_install '/VST32=C:\Hosts32\VST /D=C:\Hosts64\VST' "Hosts64/VST" "Hosts32/VST"
