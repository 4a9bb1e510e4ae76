// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool COMMAND ARGUMENTS...: loads VST 2.4 plug-ins and works with them.
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/vsttool/Command.h"
#include "platform/Qor_CommandLine.h"
#include "platform/Qor_Terminal.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/Interruption.h"

#ifndef VSTTOOL_VERSION
#error "The build names the tool's version in VSTTOOL_VERSION"
#endif

namespace {

// The VST version this tool hosts, as it answers plug-ins that ask.
constexpr const char* kInterfaceVersion = "VST 2.4 (2400)";

// The vector is created on the first call, so a registrar constructed during static initialisation
// finds it ready whatever order the translation units are initialised in.
std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: vsttool COMMAND ARGUMENTS... [options]\n\ncommands:\n";
  for (const ToolCommand& command : ToolCommands())
    out << "  " << command.Name << ' ' << command.Arguments << "\n      " << command.Summary << '\n';
  out << "\nvsttool COMMAND --help (or vsttool help COMMAND) lists a command's options with an example;\n"
         "vsttool --version names the version.\n";
}

// The match is exact, case included. The pointer leads into the registry's own vector, not into
// the local span, so it stays good after the return, until another command is registered.
const ToolCommand* FindCommand(const std::string& name) {
  const auto commands = ToolCommands();
  const auto found = std::ranges::find_if(commands, [&](const ToolCommand& command) { return name == command.Name; });
  return found == commands.end() ? nullptr : &*found;
}

// Returns the exit code so that callers can report and leave in one statement.
int UnknownCommand(const std::string& name) {
  std::cerr << "vsttool: unknown command '" << name << "'\n\n";
  PrintUsage(std::cerr);
  return kExitUsage;
}

// "vsttool help [COMMAND]".
int Help(const std::vector<std::string>& arguments) {
  // The first argument is the help word itself, so a command name can only be the second; anything
  // after it is ignored.
  if (arguments.size() < 2) {
    PrintUsage(std::cout);
    return kExitSuccess;
  }
  const ToolCommand* command = FindCommand(arguments[1]);
  if (!command) return UnknownCommand(arguments[1]);
  PrintCommandHelp(*command, std::cout);
  return kExitSuccess;
}

int Run(const ToolCommand& command, std::span<const std::string> arguments) {
  // Checked before the command line is read, so help appears even when required arguments are
  // absent.
  if (AsksForHelp(arguments)) {
    PrintCommandHelp(command, std::cout);
    return kExitSuccess;
  }
  const auto report = [&](const std::exception& error, int exitCode) {
    std::cerr << "vsttool " << command.Name << ": " << error.what() << '\n';
    return exitCode;
  };
  // Declared outside the try block so that it is still alive in the handlers: the command's own
  // objects are unwound first, then the signal is looked up, and only on return are the previous
  // signal handlers put back.
  const InterruptionGuard interruption;
  try {
    // The arguments are read inside the try block too, so an std::invalid_argument from parsing
    // ends in the usage exit code just like one from the command.
    return command.Run(ReadCommandLine(command, arguments), std::cout, std::cerr);
  } catch (const Interrupted& signal) {
    // Interrupted and std::invalid_argument both derive from std::exception, so their handlers
    // must stay ahead of the general one or their exit codes would be lost.
    return report(signal, signal.ExitCode());
  } catch (const std::invalid_argument& error) {
    return report(error, kExitUsage);
  } catch (const std::exception& error) {
    // A signal can also surface as a failed write.
    if (const int signal = InterruptionExitCode()) return report(error, signal);
    return report(error, kExitFailure);
  }
}

}  // namespace

// Stores a copy. Adding one can move the vector's storage, which invalidates spans and pointers
// obtained earlier.
ToolCommandRegistrar::ToolCommandRegistrar(const ToolCommand& command) { Registry().push_back(command); }

std::span<const ToolCommand> ToolCommands() { return Registry(); }

int main(int argc, char** argv) {
  const TUtf8Console console;
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  // With no arguments the usage goes to the error stream with a failing code, whereas asking for
  // help prints it to standard output and succeeds.
  if (arguments.empty()) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") return Help(arguments);
  if (arguments[0] == "--version") {
    std::cout << "vsttool " << VSTTOOL_VERSION << ", hosting plug-ins of the " << kInterfaceVersion << " interface\n";
    return kExitSuccess;
  }
  const ToolCommand* command = FindCommand(arguments[0]);
  if (!command) return UnknownCommand(arguments[0]);
  // Drops the command's name; the span views the vector above, which outlives the call.
  return Run(*command, std::span(arguments).subspan(1));
}
