# SPDX-License-Identifier: GPL-3.0-or-later
# Where install.sh and uninstall.sh put things: the user's folders, or the
# system's for root.
if [ "$(id -u)" -eq 0 ]; then
  vst_folder=/usr/local/lib/vst
  lv2_folder=/usr/local/lib/lv2
  bin_folder=/usr/local/bin
else
  vst_folder=$HOME/.vst
  lv2_folder=$HOME/.lv2
  bin_folder=$HOME/.local/bin
fi
