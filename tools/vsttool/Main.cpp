// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool COMMAND ARGUMENTS...: loads VST 2.4 plug-ins and works with them.
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/vsttool/Command.h"

namespace {

std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: vsttool COMMAND ARGUMENTS...\n\ncommands:\n";
  for (const ToolCommand& command : ToolCommands())
    out << "  " << command.Name << ' ' << command.Usage << "\n      " << command.Summary << '\n';
}

}  // namespace

ToolCommandRegistrar::ToolCommandRegistrar(const ToolCommand& command) { Registry().push_back(command); }

std::span<const ToolCommand> ToolCommands() { return Registry(); }

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    PrintUsage(arguments.empty() ? std::cerr : std::cout);
    return arguments.empty() ? kExitUsage : kExitSuccess;
  }
  const auto commands = ToolCommands();
  const auto found = std::ranges::find_if(commands, [&](const ToolCommand& command) { return arguments[0] == command.Name; });
  if (found == commands.end()) {
    std::cerr << "vsttool: unknown command '" << arguments[0] << "'\n\n";
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  const auto report = [&](const std::exception& error, int exitCode) {
    std::cerr << "vsttool " << found->Name << ": " << error.what() << '\n';
    return exitCode;
  };
  try {
    return found->Run(std::span(arguments).subspan(1), std::cout, std::cerr);
  } catch (const std::invalid_argument& error) {
    return report(error, kExitUsage);
  } catch (const std::exception& error) {
    return report(error, kExitFailure);
  }
}
