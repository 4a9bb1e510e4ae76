// SPDX-License-Identifier: GPL-3.0-or-later
// Running another program and collecting what it prints (for tools and their tests).
#pragma once

#include <string>
#include <vector>

struct TProcessResult {
  // The program's exit code; -1 when it could not be started or did not exit normally.
  int ExitCode;
  // Standard output and standard error, interleaved as written.
  std::string Output;
};

// Runs arguments[0] (searched on PATH) with the rest as its arguments, no shell
// involved, and waits for it to end.
TProcessResult RunProcess(const std::vector<std::string>& arguments);
