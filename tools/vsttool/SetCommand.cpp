// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool set PLUGIN.so OPTIONS...: sets parameters as a host would and shows
// what the plug-in then reports for every parameter.
#include <ostream>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/ParameterOptions.h"

namespace {

using namespace QorHost;

int RunSet(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string> rest;
  const std::vector<ParameterSetting> settings = TakeParameterSettings(arguments, rest);
  if (rest.size() != 1) {
    err << "usage: vsttool set PLUGIN.so " << kParameterOptionsUsage << "\n";
    return kExitUsage;
  }
  const PluginLibrary library(rest[0]);
  RecordingHost host;
  PluginInstance plugin(library, host);
  plugin.Open();
  ApplyParameterSettings(plugin, settings);
  for (int32_t index = 0; index < plugin.Effect()->numParams; ++index)
    out << index << "  " << plugin.ParameterName(index) << " = " << plugin.ParameterDisplay(index)
        << plugin.ParameterLabel(index) << "  (" << plugin.Parameter(index) << ")\n";
  return kExitSuccess;
}

const ToolCommandRegistrar kSet({"set", "PLUGIN.so [--set NAME=VALUE] [--set-text NAME=TEXT]...",
                                 "set parameters as a host would and show what the plug-in reports", &RunSet});

}  // namespace
