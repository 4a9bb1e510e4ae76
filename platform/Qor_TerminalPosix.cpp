// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Terminal.h"

#include <unistd.h>

// Asks about descriptor 2, so redirecting standard output alone changes nothing.
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
