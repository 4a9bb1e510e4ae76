#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Rotaphon from this folder. As a user: the VST plug-ins into
# ~/.vst, the LV2 bundle into ~/.lv2 and vsttool into ~/.local/bin. As root:
# into /usr/local/lib/vst, /usr/local/lib/lv2 and /usr/local/bin.
# uninstall.sh removes what this puts there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/folders.sh"

mkdir -p "$vst_folder" "$bin_folder"
for plugin in "$here"/vst/*.so; do
  install -m 755 "$plugin" "$vst_folder/"
done
install -m 755 "$here/bin/vsttool" "$bin_folder/"
echo "Installed the VST plug-ins into $vst_folder and vsttool into $bin_folder"
for bundle in "$here"/lv2/*.lv2; do
  [ -d "$bundle" ] || continue
  mkdir -p "$lv2_folder"
  rm -rf "$lv2_folder/${bundle##*/}"
  cp -R "$bundle" "$lv2_folder/"
  echo "Installed the LV2 bundle ${bundle##*/} into $lv2_folder"
done
