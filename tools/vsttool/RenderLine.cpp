// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/RenderLine.h"

#include <charconv>
#include <string_view>

namespace {

// Characters a shell takes literally.
constexpr std::string_view kPlainCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%";

// An empty argument must be quoted too, as '', or the shell would drop it and shift those after
// it.
std::string Quoted(const std::string& Argument) {
  if (!Argument.empty() && Argument.find_first_not_of(kPlainCharacters) == std::string::npos) return Argument;
  std::string Text = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped one and reopens
  // them: it's becomes 'it'\''s'.
  for (const char Character : Argument) Text += Character == '\'' ? std::string("'\\''") : std::string(1, Character);
  return Text + "'";
}

}  // namespace

std::string ExactText(float Value) {
  char Text[32];
  const auto Result = std::to_chars(Text, Text + sizeof(Text), Value);
  // to_chars writes no terminating zero, so the text ends at Result.ptr.
  return std::string(Text, Result.ptr);
}

std::string RenderCommandLine(const std::string& Plugin, const std::string& Input, const std::string& Output,
                              std::span<const ParameterSetting> Settings) {
  std::string Line = "vsttool render " + Quoted(Plugin) + ' ' + Quoted(Input) + ' ' + Quoted(Output);
  // Name and value are quoted together as one argument: 'Suppress Ringing=On'.
  for (const ParameterSetting& Setting : Settings)
    Line += std::string(Setting.Typed ? " --set-text " : " --set ") + Quoted(Setting.Parameter + '=' + Setting.Value);
  return Line;
}
