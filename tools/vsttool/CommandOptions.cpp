// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/CommandOptions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <sstream>

namespace {

// Turns the raw arguments of a command into a CommandLine, and prints the help from the same
// option table that the arguments are checked against. ReadCommandLine sorts each argument into
// positional words, parameter settings or named values, and raises std::invalid_argument at the
// first that does not fit. Text then looks values up by option name. The small text helpers word
// numbers, counts and stream names for messages.
constexpr std::string_view kHelpOptions[] = {"--help", "-h"};
constexpr ToolOption kHelpOption{"--help", nullptr, "show this help"};
// The column where the meaning of an option starts in the help.
constexpr std::size_t kMeaningColumn = 26;

// Splits at white space, so "PLUGIN.so IN OUT" counts as 3 and an empty text as 0.
std::size_t WordCount(const char* Text) {
  std::istringstream Words(Text);
  return static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(Words), {}));
}

// The command's own options, then those every command takes.
std::vector<ToolOption> AllOptions(const ToolCommand& Command) {
  std::vector<ToolOption> Options(Command.Options.begin(), Command.Options.end());
  Options.insert(Options.end(), std::begin(kParameterOptions), std::end(kParameterOptions));
  Options.push_back(kHelpOption);
  return Options;
}

}  // namespace

std::string NumberText(double Value) {
  constexpr double kLargestWhole = 1e15;
  char Text[32];
  // Whole values skip %g, which keeps six significant digits and would show 1048576 as
  // 1.04858e+06.
  if (Value == std::floor(Value) && std::abs(Value) < kLargestWhole)
    std::snprintf(Text, sizeof(Text), "%.0f", Value);
  else
    std::snprintf(Text, sizeof(Text), "%g", Value);
  return Text;
}

std::string FixedText(double Value, int Decimals) {
  char Text[48];
  std::snprintf(Text, sizeof(Text), "%.*f", Decimals, Value);
  return Text;
}

std::string Counted(int Count, const std::string& Thing) {
  return std::to_string(Count) + " " + Thing + (Count == 1 ? "" : "s");
}

std::string InputName(const std::string& Path) { return Path == kStandardStream ? "standard input" : Path; }
std::string OutputName(const std::string& Path) { return Path == kStandardStream ? "standard output" : Path; }

std::string Lowered(std::string_view Text) {
  std::string Result(Text);
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // bytes above 127.
  for (char& Character : Result) Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
  return Result;
}

std::string CommandLine::Text(std::string_view Option, const std::string& Default) const {
  const auto Found = FValues.find(Option);
  return Found == FValues.end() ? Default : Found->second;
}

CommandLine ReadCommandLine(const ToolCommand& Command, std::span<const std::string> Arguments) {
  CommandLine Line;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    // A lone "-" lands here too, so a standard stream can stand as a positional argument.
    if (!Argument.starts_with("--")) {
      Line.Positional.push_back(Argument);
      continue;
    }
    const auto Known = std::ranges::find_if(Command.Options, [&](const ToolOption& Option) { return Argument == Option.Name; });
    const bool Setting = IsParameterOption(Argument);
    if (Known == Command.Options.end() && !Setting)
      throw std::invalid_argument("unknown option " + Argument + " (vsttool " + Command.Name + " --help lists them)");
    // Known may be the end iterator when Setting is true; the short circuit keeps it from being
    // dereferenced.
    const bool TakesValue = Setting || Known->Value;
    // The increment consumes the value, whatever it looks like: a value starting with "--" is not
    // read as an option.
    if (TakesValue && ++Index == Arguments.size()) throw std::invalid_argument(Argument + " needs a value");
    // Settings keep their order and repeats; for the command's own options the last value wins,
    // and one without a value is stored as empty text so that Has finds it.
    if (Setting)
      Line.Settings.push_back(ParseParameterSetting(Argument, Arguments[Index]));
    else
      Line.FValues[Argument] = TakesValue ? Arguments[Index] : std::string();
  }
  if (Line.Positional.size() != WordCount(Command.Arguments))
    throw std::invalid_argument(std::string("expected ") + Command.Arguments + " (vsttool " + Command.Name +
                                " --help shows how)");
  return Line;
}

bool AsksForHelp(std::span<const std::string> Arguments) {
  return std::ranges::any_of(Arguments, [](const std::string& Argument) {
    return std::ranges::find(kHelpOptions, Argument) != std::end(kHelpOptions);
  });
}

void PrintCommandHelp(const ToolCommand& Command, std::ostream& Out) {
  Out << "usage: vsttool " << Command.Name << ' ' << Command.Arguments << " [options]\n\n"
      << Command.Summary << ".\n\noptions:\n";
  for (const ToolOption& Option : AllOptions(Command)) {
    std::string Usage = std::string("  ") + Option.Name + (Option.Value ? std::string(" ") + Option.Value : "");
    // At least two spaces follow the usage: 23 characters are padded to 26, while 30 grow to 32
    // and push the meaning right.
    Usage.resize(std::max(kMeaningColumn, Usage.size() + 2), ' ');
    Out << Usage << Option.Meaning << '\n';
  }
  Out << "\nexample:\n  " << Command.Example << '\n';
}
