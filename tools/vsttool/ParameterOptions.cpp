// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/ParameterOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "tools/vsttool/CommandOptions.h"

namespace {

using namespace QorHost;

// Must match the name in kParameterOptions: ParseParameterSetting compares with it to tell typed
// text from a normalised value.
constexpr std::string_view kSetTextOption = "--set-text";
// A parameter with more values than this is no menu to choose a text from.
constexpr std::size_t kMostShownValues = 1000;
// TypeText uses these to move a parameter at least a quarter of the range away: from 0.2 it goes
// to 0.75, from 0.5 to 0.25.
constexpr float kMiddle = 0.5f;
constexpr float kLowerQuarter = 0.25f, kUpperQuarter = 0.75f;

float NormalisedValue(const ParameterSetting& Setting) {
  const std::optional<float> Value = ParseWholeNumber<float>(Setting.Value);
  // The range test is negated as a whole so that NaN, which compares false with everything, is
  // refused too.
  if (!Value || !(*Value >= 0.0f && *Value <= 1.0f))
    throw std::invalid_argument("value of " + Setting.Parameter + " must be a number from 0 to 1, got '" +
                                Setting.Value + "'");
  return *Value;
}

// Trims white space at both ends and lowers the case, so " Off " and "off" compare equal.
std::string Folded(std::string_view Text) {
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front()))) Text.remove_prefix(1);
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back()))) Text.remove_suffix(1);
  return Lowered(Text);
}

// Whether Text is what the parameter shows now, with or without its label, in any case.
bool Shows(PluginInstance& Plugin, int32_t Index, std::string_view Text) {
  const std::string Display = Plugin.ParameterDisplay(Index);
  const std::string Typed = Folded(Text);
  // With display "90" and label "°", the texts "90", "90°" and "90 °" all match.
  return Typed == Folded(Display) || Typed == Folded(Display + Plugin.ParameterLabel(Index)) ||
         Typed == Folded(Display + " " + Plugin.ParameterLabel(Index));
}

// The normalised values the parameter's properties name: a switch's two, or
// its integer or float steps across the range. None without properties.
std::vector<float> ShownValues(PluginInstance& Plugin, int32_t Index) {
  const std::optional<VstParameterProperties> Properties = Plugin.ParameterProperties(Index);
  if (!Properties) return {};
  if (Properties->flags & kVstParameterIsSwitch) return {0.0f, 1.0f};
  double Step = 0.0;
  if (Properties->flags & kVstParameterUsesIntegerMinMax) {
    // Worked out in double, since the difference of two 32-bit limits can overflow an integer.
    const double Span = static_cast<double>(Properties->maxInteger) - Properties->minInteger;
    const bool IntegerStep = (Properties->flags & kVstParameterUsesIntStep) && Properties->stepInteger > 0;
    // A range of 0 to 4 in steps of 1 gives 0.25 of the normalised range. An empty or reversed
    // range leaves Step at 0, which yields no values below.
    if (Span > 0.0) Step = (IntegerStep ? Properties->stepInteger : 1) / Span;
  } else if (Properties->flags & kVstParameterUsesFloatStep) {
    Step = Properties->stepFloat;
  }
  // The negated test also stops a NaN step; a zero step would never end the loop.
  if (!(Step > 0.0) || 1.0 / Step >= kMostShownValues) return {};
  std::vector<float> Values;
  // The half step of slack keeps the top value when rounding carries the sum slightly past 1, and
  // the minimum clamps it. A step of 0.25 gives 0, 0.25, 0.5, 0.75 and 1.
  for (double Value = 0.0; Value < 1.0 + Step / 2; Value += Step) Values.push_back(static_cast<float>(std::min(Value, 1.0)));
  return Values;
}

// A parameter without a parser of its own: the text names one of the values it shows.
void ChooseShownValue(PluginInstance& Plugin, int32_t Index, const ParameterSetting& Setting) {
  const float Before = Plugin.Parameter(Index);
  std::string Choices;
  for (const float Value : ShownValues(Plugin, Index)) {
    // What a value shows can only be learnt by setting it, so the search moves the real parameter.
    // A match leaves it there; where several values show the same text, the lowest wins.
    Plugin.SetParameter(Index, Value);
    if (Shows(Plugin, Index, Setting.Value)) return;
    const std::string Shown = Plugin.ParameterDisplay(Index);
    // The quotes are part of the search, so '1' is not taken as listed already because '10' is.
    if (Choices.find("'" + Shown + "'") == std::string::npos) Choices += (Choices.empty() ? "'" : ", '") + Shown + "'";
  }
  // The search failed, so the parameter goes back to where it was before the error is raised.
  Plugin.SetParameter(Index, Before);
  if (Choices.empty())
    throw std::invalid_argument("the plug-in does not accept '" + Setting.Value + "' for " + Setting.Parameter);
  throw std::invalid_argument(Setting.Parameter + " takes one of " + Choices + ", not '" + Setting.Value + "'");
}

// Hands over a copy because the call takes a mutable pointer; a nonzero answer counts as accepted.
bool TakesText(PluginInstance& Plugin, int32_t Index, const std::string& Text) {
  std::string Typed = Text;
  return Plugin.Dispatch(effString2Parameter, Index, 0, Typed.data()) != 0;
}

void TypeText(PluginInstance& Plugin, int32_t Index, const ParameterSetting& Setting) {
  const float Before = Plugin.Parameter(Index);
  if (!TakesText(Plugin, Index, Setting.Value)) return ChooseShownValue(Plugin, Index, Setting);
  // An accepted text is not proof that it took effect: the value must have moved, or the display
  // must already match.
  if (Plugin.Parameter(Index) != Before || Shows(Plugin, Index, Setting.Value)) return;
  // Still where it was: the text either means this very value ("45.0" at
  // 45) or was ignored. Typed again from elsewhere, the first comes back.
  // (Elsewhere is what the plug-in makes of the value set: a dial may wrap it.)
  Plugin.SetParameter(Index, Before < kMiddle ? kUpperQuarter : kLowerQuarter);
  const float Elsewhere = Plugin.Parameter(Index);
  TakesText(Plugin, Index, Setting.Value);
  // Say "45.0" is typed at 0.5, shown as 45. The probe puts it at 0.25; if typing moves it off
  // 0.25 the text was understood, if it stays the text was ignored. When the probe itself could
  // not move the parameter, nothing is proved and the text is refused.
  if (Elsewhere != Before && Plugin.Parameter(Index) != Elsewhere) return;
  // Restored before the message is built, so the message quotes the original value and not the
  // probe's.
  Plugin.SetParameter(Index, Before);
  throw std::invalid_argument("the plug-in did not take '" + Setting.Value + "' for " + Setting.Parameter +
                              ": it still shows " + Plugin.ParameterDisplay(Index) + Plugin.ParameterLabel(Index));
}

}  // namespace

int32_t ResolveParameter(PluginInstance& Plugin, const std::string& Parameter) {
  const int32_t Count = Plugin.Effect()->numParams;
  // A whole number is taken as an index first, so a parameter named "3" is not found by that name.
  // "-1" fails the range check, while "1.5" goes on as a name.
  if (const auto Index = ParseWholeNumber<int32_t>(Parameter)) {
    if (*Index < 0 || *Index >= Count)
      throw std::invalid_argument("parameter index " + Parameter + " is outside 0.." + std::to_string(Count - 1));
    return *Index;
  }
  // The plug-in's own lookup comes before the caseless one, so a name it finds wins even if others
  // differ from it only in case.
  if (const auto Found = Plugin.ParameterIndex(Parameter)) return *Found;
  // Else in any case, where that names one parameter.
  std::vector<int32_t> Matches;
  std::string Names;
  for (int32_t Index = 0; Index < Count; ++Index) {
    const std::string Name = Plugin.ParameterName(Index);
    if (Folded(Name) == Folded(Parameter)) Matches.push_back(Index);
    Names += (Names.empty() ? "'" : ", '") + Name + "'";
  }
  // Two or more caseless matches are ambiguous and refused rather than settled by order.
  if (Matches.size() == 1) return Matches.front();
  throw std::invalid_argument("no parameter named '" + Parameter + "'" + (Matches.empty() ? "" : " in that case") +
                              "; the plug-in has " + (Names.empty() ? "no parameters" : Names));
}

bool IsParameterOption(std::string_view Option) {
  return std::ranges::any_of(kParameterOptions, [&](const ToolOption& Known) { return Option == Known.Name; });
}

ParameterSetting ParseParameterSetting(std::string_view Option, const std::string& Assignment) {
  // Splits at the first equals sign: "Mode=a=b" sets Mode to "a=b". An empty name is refused, but
  // an empty value passes here and is left to whoever applies it.
  const auto Equals = Assignment.find('=');
  if (Equals == std::string::npos || Equals == 0)
    throw std::invalid_argument(std::string(Option) + " expects NAME=VALUE, got '" + Assignment + "'");
  return {Assignment.substr(0, Equals), Assignment.substr(Equals + 1), Option == kSetTextOption};
}

std::string ParameterState(PluginInstance& Plugin, int32_t Index) {
  return Plugin.ParameterName(Index) + " = " + Plugin.ParameterDisplay(Index) + Plugin.ParameterLabel(Index) +
         " (normalised " + NumberText(Plugin.Parameter(Index)) + ")";
}

void ApplyParameterSettings(PluginInstance& Plugin, std::span<const ParameterSetting> Settings, std::ostream* Report) {
  // Later settings see the effect of earlier ones, and the last one for a parameter wins. An
  // exception leaves those before it applied.
  for (const ParameterSetting& Setting : Settings) {
    const int32_t Index = ResolveParameter(Plugin, Setting.Parameter);
    if (Setting.Typed)
      TypeText(Plugin, Index, Setting);
    else
      Plugin.SetParameter(Index, NormalisedValue(Setting));
    // Read back from the plug-in after setting, so a value it rounded or wrapped is reported as it
    // ended up.
    if (Report) *Report << "set " << ParameterState(Plugin, Index) << '\n';
  }
}
