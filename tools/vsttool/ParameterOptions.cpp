// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/ParameterOptions.h"

#include <stdexcept>

#include "tools/vsttool/CommandOptions.h"

namespace {

constexpr std::string_view kSetOption = "--set";
constexpr std::string_view kSetTextOption = "--set-text";

ParameterSetting ParseAssignment(const std::string& Assignment, bool Typed) {
  const auto Equals = Assignment.find('=');
  if (Equals == std::string::npos || Equals == 0)
    throw std::invalid_argument("expected NAME=VALUE, got '" + Assignment + "'");
  return {Assignment.substr(0, Equals), Assignment.substr(Equals + 1), Typed};
}

int32_t ResolveParameter(QorHost::PluginInstance& Plugin, const std::string& Parameter) {
  const int32_t Count = Plugin.Effect()->numParams;
  if (const auto Index = ParseWholeNumber<int32_t>(Parameter)) {
    if (*Index < 0 || *Index >= Count)
      throw std::invalid_argument("parameter index " + Parameter + " is outside 0.." + std::to_string(Count - 1));
    return *Index;
  }
  if (const auto Found = Plugin.ParameterIndex(Parameter)) return *Found;
  throw std::invalid_argument("no parameter named '" + Parameter + "'");
}

float NormalisedValue(const ParameterSetting& Setting) {
  const std::optional<float> Value = ParseWholeNumber<float>(Setting.Value);
  if (!Value || !(*Value >= 0.0f && *Value <= 1.0f))
    throw std::invalid_argument("value of " + Setting.Parameter + " must be a number from 0 to 1, got '" +
                                Setting.Value + "'");
  return *Value;
}

}  // namespace

std::vector<ParameterSetting> TakeParameterSettings(std::span<const std::string> Arguments,
                                                    std::vector<std::string>& Remaining) {
  std::vector<ParameterSetting> Settings;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    const bool Typed = Argument == kSetTextOption;
    if (!Typed && Argument != kSetOption) {
      Remaining.push_back(Argument);
      continue;
    }
    if (++Index == Arguments.size()) throw std::invalid_argument(Argument + " needs NAME=VALUE");
    Settings.push_back(ParseAssignment(Arguments[Index], Typed));
  }
  return Settings;
}

void ApplyParameterSettings(QorHost::PluginInstance& Plugin, std::span<const ParameterSetting> Settings) {
  for (const ParameterSetting& Setting : Settings) {
    const int32_t Index = ResolveParameter(Plugin, Setting.Parameter);
    if (!Setting.Typed) {
      Plugin.SetParameter(Index, NormalisedValue(Setting));
      continue;
    }
    std::string Text = Setting.Value;
    if (Plugin.Dispatch(QorHost::effString2Parameter, Index, 0, Text.data()) == 0)
      throw std::invalid_argument("the plug-in does not accept '" + Setting.Value + "' for " + Setting.Parameter);
  }
}
