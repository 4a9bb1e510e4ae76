// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of vsttool: each lives in its own file and registers itself.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

struct ToolCommand {
  const char* Name;
  // One line: the arguments after the command name.
  const char* Usage;
  const char* Summary;
  // Answers the process's exit code. What it raises is reported as
  // "vsttool NAME: message": std::invalid_argument (a malformed command line,
  // a setting the plug-in refuses) as a usage error, anything else as a failure.
  int (*Run)(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
};

std::span<const ToolCommand> ToolCommands();

struct ToolCommandRegistrar {
  explicit ToolCommandRegistrar(const ToolCommand& command);
};

// Exit codes.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
