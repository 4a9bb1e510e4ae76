# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows scripts. wine_prefix_start makes a throwaway Wine
# prefix for this run and exports WINEPREFIX: no window is ever shown (null
# graphics driver), a crash ends the program with an exit code instead of
# waiting at a dialog, and one wineserver stays up for the whole run.
# Wine's services start here, once, so that they do not inherit the output
# pipe of the first test and keep ctest waiting. The prefix goes when the
# sourcing shell exits.

wine_prefix_stop() {
  [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

wine_prefix_start() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/rotaphon-wine.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all
  trap wine_prefix_stop EXIT
  # No Mono or Gecko installers: nothing here needs .NET or HTML.
  WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  wineserver -w
  wineserver --persistent
  wine wineboot </dev/null >/dev/null 2>&1
}
