// SPDX-License-Identifier: GPL-3.0-or-later
// A console shows the progress bar (every Windows console handles the
// carriage return it redraws with); a pipe or file gets no bar.
#include "platform/Qor_Terminal.h"

#include <windows.h>

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
