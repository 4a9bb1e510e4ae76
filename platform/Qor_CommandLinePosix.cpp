// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_CommandLine.h"

// Drops the program's name; a count below 1 gives an empty list.
std::vector<std::string> CommandLineArguments(int ArgumentCount, char** Arguments) {
  if (ArgumentCount < 1) return {};
  return std::vector<std::string>(Arguments + 1, Arguments + ArgumentCount);
}
