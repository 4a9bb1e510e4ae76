// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter settings on a command line, taken by every command that loads a
// plug-in: "--set NAME=VALUE" with a normalised value between 0 and 1, and
// "--set-text NAME=TEXT" with text typed as a host's user would. NAME is a
// parameter's index or its name.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "tools/vsttool/Command.h"
#include "host/Qor_PluginInstance.h"

struct ParameterSetting {
  std::string Parameter;
  std::string Value;
  // Typed text rather than a normalised value.
  bool Typed = false;
};

inline constexpr ToolOption kParameterOptions[] = {
    {"--set", "NAME=VALUE", "set a parameter (its name or index) to a normalised value from 0 to 1"},
    {"--set-text", "NAME=TEXT", "type TEXT into a parameter as a host's user would; repeat either option as needed"},
};

bool IsParameterOption(std::string_view Option);
// The setting an option's value spells; raises std::invalid_argument unless it is NAME=VALUE.
ParameterSetting ParseParameterSetting(std::string_view Option, const std::string& Assignment);

// The index of a parameter given by index or name, the name in any case
// where that names one parameter; raises std::invalid_argument, listing the
// names there are.
int32_t ResolveParameter(QorHost::PluginInstance& Plugin, const std::string& Parameter);

// Applies the settings in order and writes what each parameter then shows to
// Report, when given. Typed text goes to the plug-in's own parser; a parameter
// without one takes the text of one of the values it shows (as hosts treat
// menus). Raises std::invalid_argument for an unknown parameter, a value
// outside 0..1 or text the parameter does not take.
void ApplyParameterSettings(QorHost::PluginInstance& Plugin, std::span<const ParameterSetting> Settings,
                            std::ostream* Report);

// What a parameter shows: "Phase = 90° (normalised 0.25)".
std::string ParameterState(QorHost::PluginInstance& Plugin, int32_t Index);
