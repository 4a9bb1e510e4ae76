// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTParameterText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double SmallestFixedMagnitude = 0.0001;
constexpr int ExponentDigits = 4;

bool IsBlank(char byte) { return static_cast<unsigned char>(byte) <= ' '; }

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool StartsNumber(char byte) { return IsDigit(byte) || byte == '+' || byte == ',' || byte == '-' || byte == '.'; }

bool ContinuesNumber(char byte) { return IsDigit(byte) || byte == ',' || byte == '.' || byte == 'E'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

struct TSuffixFactor {
  std::string_view Suffix;
  double Factor;
};

// In the order they are looked for; "m" before "c", so "cm" reads as milli.
constexpr TSuffixFactor SuffixFactors[] = {
    {"k", 1e3}, {"K", 1024.0}, {"G", 1e9}, {"m", 1e-3}, {"\xC2\xB5", 1e-6}, {"c", 1e-2},
};

double SuffixFactor(std::string_view text, std::size_t numberEnd) {
  for (const auto& suffix : SuffixFactors) {
    const auto position = text.find(suffix.Suffix);
    if (position != std::string_view::npos && position >= numberEnd) return suffix.Factor;
  }
  return 1.0;
}

// Reads the whole of `number` in the locale's notation: the locale's separator
// is the only one allowed; a leading '+' is accepted once.
std::optional<double> ReadDecimal(std::string_view number, std::string_view decimalSeparator) {
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) return std::nullopt;
  }
  std::string normalised;
  normalised.reserve(number.size());
  for (std::size_t index = 0; index < number.size();) {
    if (!decimalSeparator.empty() && number.substr(index, decimalSeparator.size()) == decimalSeparator) {
      normalised += '.';
      index += decimalSeparator.size();
    } else if (number[index] == '.' || number[index] == ',') {
      return std::nullopt;
    } else {
      normalised += number[index++];
    }
  }
  double value = 0.0;
  const char* end = normalised.data() + normalised.size();
  const auto [stop, error] = std::from_chars(normalised.data(), end, value, std::chars_format::general);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string StripTrailingZeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

std::string FormatGeneralFloat(double value, int digits, std::string_view decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0) return "0";

  // Scientific form rounded to `digits` significant digits: d.ddde±x.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                    std::chars_format::scientific, digits - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto exponentMark = scientific.find('e');
  std::string significant(1, scientific[0]);
  if (exponentMark > 2) significant += scientific.substr(2, exponentMark - 2);
  int exponent = 0;
  std::from_chars(scientific.data() + exponentMark + 1 + (scientific[exponentMark + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  double rounded = 0.0;
  std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);

  std::string text = value < 0 ? "-" : "";
  if (exponent < digits && rounded >= SmallestFixedMagnitude) {
    std::string integerPart, fraction;
    if (exponent >= 0) {
      integerPart = significant.substr(0, static_cast<std::size_t>(exponent) + 1);
      fraction = significant.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
      // Built piecewise: GCC 12 warns falsely (-Wrestrict) on the one-line forms.
      integerPart.push_back('0');
      fraction.assign(static_cast<std::size_t>(-exponent - 1), '0');
      fraction += significant;
    }
    fraction = StripTrailingZeros(fraction);
    text += integerPart;
    if (!fraction.empty()) text += std::string(decimalSeparator) + fraction;
    return text;
  }

  text += significant[0];
  const std::string fraction = StripTrailingZeros(significant.substr(1));
  if (!fraction.empty()) text += std::string(decimalSeparator) + fraction;
  std::string exponentText = std::to_string(std::abs(exponent));
  if (exponentText.size() < ExponentDigits) exponentText.insert(0, ExponentDigits - exponentText.size(), '0');
  text += exponent < 0 ? "E-" : "E+";
  return text + exponentText;
}

std::optional<double> ParseParameterText(std::string_view text, std::string_view units,
                                         std::string_view decimalSeparator) {
  std::string trimmed(Trim(text));
  if (!units.empty()) {
    const auto position = trimmed.find(units);
    if (position != std::string::npos) trimmed.erase(position, units.size());
  }
  const std::string_view scan(trimmed);

  std::size_t numberStart = 0;
  while (numberStart < scan.size() && !StartsNumber(scan[numberStart])) ++numberStart;
  if (numberStart == scan.size()) return std::nullopt;
  std::size_t numberEnd = numberStart + 1;
  while (numberEnd < scan.size() && ContinuesNumber(scan[numberEnd])) ++numberEnd;

  const auto number = ReadDecimal(scan.substr(numberStart, numberEnd - numberStart), decimalSeparator);
  if (!number) return std::nullopt;
  return *number * SuffixFactor(scan, numberEnd);
}
