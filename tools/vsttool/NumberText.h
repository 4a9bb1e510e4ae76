// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers typed on a command line: the whole text is the number, or there is none.
#pragma once

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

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
