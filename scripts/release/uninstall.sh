#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what install.sh put into the same folders (as the same user), and
# the plug-in folders when that leaves them empty.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/folders.sh"

for plugin in "$here"/vst/*.so; do
  rm -f "$vst_folder/${plugin##*/}"
done
rm -f "$bin_folder/vsttool"
for bundle in "$here"/lv2/*.lv2; do
  [ -d "$bundle" ] || continue
  rm -rf "$lv2_folder/${bundle##*/}"
done
for folder in "$vst_folder" "$lv2_folder"; do
  rmdir "$folder" 2>/dev/null || true
done
echo "Removed Rotaphon from $vst_folder, $lv2_folder and $bin_folder"
