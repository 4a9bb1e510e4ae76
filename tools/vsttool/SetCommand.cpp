// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool set PLUGIN.so OPTIONS...: sets parameters as a host would and shows
// what the plug-in then reports for every parameter.
#include <ostream>
#include <stdexcept>

#include "Command.h"
#include "ParameterOptions.h"

namespace {

using namespace QorHost;

int RunSet(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string> rest;
  std::vector<ParameterSetting> settings;
  try {
    settings = TakeParameterSettings(arguments, rest);
  } catch (const std::invalid_argument& error) {
    err << "vsttool set: " << error.what() << "\n";
    return kExitUsage;
  }
  if (rest.size() != 1) {
    err << "usage: vsttool set PLUGIN.so " << kParameterOptionsUsage << "\n";
    return kExitUsage;
  }
  try {
    const PluginLibrary library(rest[0]);
    RecordingHost host;
    PluginInstance plugin(library, host);
    plugin.Open();
    ApplyParameterSettings(plugin, settings);
    for (int32_t index = 0; index < plugin.Effect()->numParams; ++index)
      out << index << "  " << plugin.ParameterName(index) << " = " << plugin.ParameterDisplay(index)
          << plugin.ParameterLabel(index) << "  (" << plugin.Parameter(index) << ")\n";
    return kExitSuccess;
  } catch (const PluginError& error) {
    err << "vsttool set: " << error.what() << "\n";
    return kExitFailure;
  } catch (const std::invalid_argument& error) {
    err << "vsttool set: " << error.what() << "\n";
    return kExitUsage;
  }
}

const ToolCommandRegistrar kSet({"set", "PLUGIN.so [--set NAME=VALUE] [--set-text NAME=TEXT]...",
                                 "set parameters as a host would and show what the plug-in reports", &RunSet});

}  // namespace
