// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_CommandLine.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/Qor_WindowsText.h"

// Converts each wide argument after the program's name to UTF-8; a failed split gives an empty
// list, and LocalFree accepts null.
std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int index = 1; wide && index < count; ++index) arguments.push_back(Utf8Text(wide[index]));
  LocalFree(wide);
  return arguments;
}
