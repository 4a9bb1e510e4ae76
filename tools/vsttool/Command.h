// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of vsttool: each lives in its own file and registers itself
// with its options, which one reader checks and the help lists.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

class CommandLine;

// An option of a command: "--block N". Value is null for an option that takes none.
struct ToolOption {
  const char* Name;
  const char* Value;
  const char* Meaning;
};

struct ToolCommand {
  const char* Name;
  // The positional arguments, one word each: "PLUGIN.so IN OUT".
  const char* Arguments;
  const char* Summary;
  // The command's own options; every command also takes the parameter options and --help.
  std::span<const ToolOption> Options;
  // A whole command line that shows the command at work.
  const char* Example;
  // Answers the process's exit code. What it raises is reported as
  // "vsttool NAME: message": std::invalid_argument (a malformed command line,
  // a setting the plug-in refuses) as a usage error, anything else as a failure.
  int (*Run)(const CommandLine& line, std::ostream& out, std::ostream& err);
};

std::span<const ToolCommand> ToolCommands();

struct ToolCommandRegistrar {
  explicit ToolCommandRegistrar(const ToolCommand& command);
};

// Exit codes.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The command ran and found no answer it can stand by (tune on tracks that do not line up).
constexpr int kExitNoAnswer = 3;
