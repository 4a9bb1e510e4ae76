// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line against its command's options: the parameter
// settings every command takes, the command's own options with their
// values, and the positional arguments between them.
#pragma once

#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/ParameterOptions.h"

// The number the whole text spells out, or none.
template <typename Number>
std::optional<Number> ParseWholeNumber(std::string_view Text) {
  Number Value{};
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  return Value;
}

// A number as people write it: 8000, 0.5, 1048576.
std::string NumberText(double Value);
// A number with a fixed count of decimals: 0.50.
std::string FixedText(double Value, int Decimals);
// "1 channel", "2 channels".
std::string Counted(int Count, const std::string& Thing);
// The file name that means standard input or output, as in sox and every Unix tool.
inline constexpr std::string_view kStandardStream = "-";
// How messages call a file to read or to write: "-" by the stream it stands for.
std::string InputName(const std::string& Path);
std::string OutputName(const std::string& Path);

// In lower case, ASCII letters only: names, extensions.
std::string Lowered(std::string_view Text);

class CommandLine {
 public:
  std::vector<std::string> Positional;
  std::vector<ParameterSetting> Settings;

  bool Has(std::string_view Option) const { return FValues.contains(Option); }
  // The option's value, or Default when it was not given.
  std::string Text(std::string_view Option, const std::string& Default = {}) const;
  // The option's value from Lowest to Highest (in Unit), or Default when it
  // was not given; raises std::invalid_argument for anything else.
  template <typename Number>
  Number Value(std::string_view Option, Number Lowest, Number Highest, Number Default, std::string_view Unit = {}) const {
    const auto Found = FValues.find(Option);
    if (Found == FValues.end()) return Default;
    const std::optional<Number> Value = ParseWholeNumber<Number>(Found->second);
    if (Value && *Value >= Lowest && *Value <= Highest) return *Value;
    throw std::invalid_argument(std::string(Option) + " needs a number from " + NumberText(Lowest) + " to " +
                                NumberText(Highest) + (Unit.empty() ? "" : " ") + std::string(Unit) + ", got '" +
                                Found->second + "'");
  }

 private:
  friend CommandLine ReadCommandLine(const ToolCommand& Command, std::span<const std::string> Arguments);
  std::map<std::string, std::string, std::less<>> FValues;
};

// Reads the arguments after the command's name. Raises std::invalid_argument
// for an option the command does not take, a missing value, a malformed
// setting or a wrong number of positional arguments.
CommandLine ReadCommandLine(const ToolCommand& Command, std::span<const std::string> Arguments);

// Whether the arguments ask for the command's help.
bool AsksForHelp(std::span<const std::string> Arguments);
// The command's usage, options and example.
void PrintCommandHelp(const ToolCommand& Command, std::ostream& Out);
