// SPDX-License-Identifier: GPL-3.0-or-later
// A program's arguments as UTF-8 text, as the rest of the system expects.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name. On Windows they are read again
// from the UTF-16 command line: main's argv holds them in the ANSI code page,
// which loses what it cannot represent.
std::vector<std::string> CommandLineArguments(int ArgumentCount, char** Arguments);
