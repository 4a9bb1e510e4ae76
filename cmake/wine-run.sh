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
kNotStarted="wine-run.sh: Wine did not start"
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
# A Google Test program says "Running main() from" first thing: one that
# ends in failure without saying it never ran, Wine failed to start it (seen
# under heavy load). That gets a line of its own, by which scripts/windows.sh
# tells it from a test's own failure and runs the test again.
if [[ " $* " != *" --gtest_"* ]]; then
  exec "$loader" "$@"
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
set +e
"$loader" "$@" | tee "$output"
status=${PIPESTATUS[0]}
set -e
if [[ $status -ne 0 ]] && ! grep -q "^Running main() from" "$output"; then
  echo "$kNotStarted $1 (exit status $status)" >&2
fi
exit "$status"
