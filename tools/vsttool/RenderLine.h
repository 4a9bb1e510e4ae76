// SPDX-License-Identifier: GPL-3.0-or-later
// The vsttool render command that reproduces parameter values found by
// another command, written so that a shell reads it back as these arguments.
#pragma once

#include <span>
#include <string>

#include "tools/vsttool/ParameterOptions.h"

// The shortest text that reads back as the same float.
std::string ExactText(float Value);

// "vsttool render PLUGIN IN OUT --set NAME=VALUE ...", each argument quoted where a shell would read it otherwise.
std::string RenderCommandLine(const std::string& Plugin, const std::string& Input, const std::string& Output,
                              std::span<const ParameterSetting> Settings);
