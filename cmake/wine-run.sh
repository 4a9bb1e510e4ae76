#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine for the build and for ctest, in the
# prefix that scripts/wine-prefix.sh prepared (headless, no crash dialog,
# one wineserver for the run). Without such a prefix Wine would make a
# default one with dialogs, so refuse instead.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" || ! -f "${WINEPREFIX}/system.reg" ]]; then
  echo "wine-run.sh: WINEPREFIX must name a prepared prefix; scripts/windows.sh makes one" >&2
  exit 127
fi
export WINEDEBUG=${WINEDEBUG:--all}
# Wine takes the Windows user locale from these (the tests expect the C
# one) and the encoding of Unix file names (UTF-8, so that any name fits).
export LC_ALL=C.UTF-8
# A 64-bit program goes straight to the 64-bit loader: Debian's wine starts
# the 32-bit one, which would hand it on, one more process start per test.
loader=wine
pe_offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
if [[ -n "$pe_offset" && "$(od -An -t x2 -j $((pe_offset + 4)) -N 2 "$1" | tr -d ' ')" == 8664 ]]; then
  loader=/usr/lib/wine/wine64
fi
exec "$loader" "$@"
