// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter settings on a command line, shared by the commands that load a
// plug-in: "--set NAME=VALUE" with a normalised value between 0 and 1, and
// "--set-text NAME=TEXT" with text the plug-in parses as a host's typed value.
// NAME is a parameter's index or its name.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/Qor_PluginInstance.h"

struct ParameterSetting {
  std::string Parameter;
  std::string Value;
  // Typed text for effString2Parameter rather than a normalised value.
  bool Typed = false;
};

inline constexpr const char* kParameterOptionsUsage = "[--set NAME=VALUE] [--set-text NAME=TEXT]...";

// Takes the parameter options out of the arguments and leaves the others in
// Remaining, in order; raises std::invalid_argument for a malformed option.
std::vector<ParameterSetting> TakeParameterSettings(std::span<const std::string> Arguments,
                                                    std::vector<std::string>& Remaining);

// Applies the settings in order; raises std::invalid_argument for an unknown
// parameter, a value outside 0..1 or text the plug-in does not accept.
void ApplyParameterSettings(QorHost::PluginInstance& Plugin, std::span<const ParameterSetting> Settings);
