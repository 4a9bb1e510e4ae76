// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command's options: numbers typed whole, and the walk over options
// and the positional arguments between them.
#pragma once

#include <charconv>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The number the whole text spells out, or none.
template <typename Number>
std::optional<Number> ParseWholeNumber(std::string_view Text) {
  Number Value{};
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  return Value;
}

// The value of an option, from Lowest to Highest; raises std::invalid_argument otherwise.
template <typename Number>
Number ParseNumberOption(const std::string& Option, const std::string& Text, Number Lowest, Number Highest) {
  const std::optional<Number> Value = ParseWholeNumber<Number>(Text);
  if (!Value || !(*Value >= Lowest && *Value <= Highest))
    throw std::invalid_argument(Option + (std::is_integral_v<Number> ? " needs a whole number from " : " needs a number from ") +
                                std::to_string(Lowest) + " to " + std::to_string(Highest) + ", got '" + Text + "'");
  return *Value;
}

// Hands each option ("--NAME") to Handle(option, value), which answers
// whether it knows the option and calls value() for the option's value;
// answers the other arguments in order. Raises std::invalid_argument for an
// unknown option or a missing value.
template <typename Handler>
std::vector<std::string> TakeOptions(std::span<const std::string> Arguments, Handler&& Handle) {
  std::vector<std::string> Positional;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    const auto Value = [&]() -> const std::string& {
      if (++Index == Arguments.size()) throw std::invalid_argument(Argument + " needs a value");
      return Arguments[Index];
    };
    if (!Argument.starts_with("--"))
      Positional.push_back(Argument);
    else if (!Handle(Argument, Value))
      throw std::invalid_argument("unknown option " + Argument);
  }
  return Positional;
}
