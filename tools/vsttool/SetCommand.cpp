// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool set PLUGIN.so OPTIONS...: sets parameters as a host would and shows
// what the plug-in then reports for every parameter.
#include <ostream>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/ParameterOptions.h"

namespace {

using namespace QorHost;

int RunSet(const CommandLine& line, std::ostream& out, std::ostream&) {
  const PluginLibrary library(line.Positional[0]);
  RecordingHost host;
  PluginInstance plugin(library, host);
  plugin.Open();
  ApplyParameterSettings(plugin, line.Settings, &out);
  for (int32_t index = 0; index < plugin.Effect()->numParams; ++index)
    out << index << "  " << plugin.ParameterName(index) << " = " << plugin.ParameterDisplay(index)
        << plugin.ParameterLabel(index) << "  (" << plugin.Parameter(index) << ")\n";
  return kExitSuccess;
}

const ToolCommandRegistrar kSet({"set", "PLUGIN.so", "set parameters as a host would and show what the plug-in reports",
                                 {}, "vsttool set SorvantaPhaseStereo.so --set-text Phase=-30 --set-text \"Suppress Ringing=On\"",
                                 &RunSet});

}  // namespace
