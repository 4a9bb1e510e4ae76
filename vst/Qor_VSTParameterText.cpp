// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTParameterText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Turns numbers into parameter text and typed text back into numbers. FormatGeneralFloat has
// to_chars round the magnitude into scientific form, then rebuilds the digits in fixed or exponent
// notation. ParseParameterText cleans the text, removes the unit and picks the first stretch that
// looks like a number; ReadDecimal checks and converts it, and SuffixFactor scales the result. The
// unit has to go before the suffix is looked for, because a unit may contain a suffix letter.
constexpr double SmallestFixedMagnitude = 0.0001;
constexpr int ExponentDigits = 4;

// Spaces and control characters count as blank. The cast keeps bytes from 0x80 up, which are
// negative where char is signed, from counting as blank too.
bool IsBlank(char byte) { return static_cast<unsigned char>(byte) <= ' '; }

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool IsSign(char byte) { return byte == '+' || byte == '-'; }

bool IsExponentMark(char byte) { return byte == 'e' || byte == 'E'; }

std::string_view TrimFront(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimFront(text);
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

// Hosts on the Windows ANSI code page send the degree and micro signs as the
// single Latin-1 bytes B0 and B5. Such a byte is read as its UTF-8 form where
// it is not part of a UTF-8 character, so units and suffixes match either way.
constexpr unsigned char kLatin1Degree = 0xB0;
constexpr unsigned char kLatin1Micro = 0xB5;
constexpr unsigned char kUtf8SignLead = 0xC2;

// The bytes that start a UTF-8 character, and its length.
struct TUtf8Lead {
  unsigned char First, Last;
  std::size_t Length;
};
// Bytes 80 to C1 and F5 to FF are in no range, so they never count as the start of a character.
constexpr TUtf8Lead kUtf8Leads[] = {{0x00, 0x7F, 1}, {0xC2, 0xDF, 2}, {0xE0, 0xEF, 3}, {0xF0, 0xF4, 4}};
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationBits = 0x80;

// The length of the UTF-8 character at the start of text; 0 when none starts there.
std::size_t Utf8Length(std::string_view text) {
  // Needs a non-empty text; the caller's loop condition guarantees that.
  const auto lead = static_cast<unsigned char>(text.front());
  for (const TUtf8Lead& range : kUtf8Leads) {
    if (lead < range.First || lead > range.Last) continue;
    // A character cut off by the end of the text does not count as one.
    if (text.size() < range.Length) return 0;
    for (std::size_t next = 1; next < range.Length; ++next)
      if ((static_cast<unsigned char>(text[next]) & kContinuationMask) != kContinuationBits) return 0;
    return range.Length;
  }
  return 0;
}

// Complete characters are tested first and copied whole. In C2 B5 the second byte is therefore
// never seen alone and gets no second lead byte, while a lone B5 becomes C2 B5. Other stray bytes
// pass through unchanged.
std::string WithUtf8Signs(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    std::size_t length = Utf8Length(text.substr(index));
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(text[index]);
      if (byte == kLatin1Degree || byte == kLatin1Micro) result += static_cast<char>(kUtf8SignLead);
      length = 1;
    }
    result.append(text.substr(index, length));
    index += length;
  }
  return result;
}

// The length of the number at the start of text: an optional sign, digits
// with the locale's separator, an optional exponent (e or E, optional sign,
// digits). Whether it reads as one number is left to the conversion.
std::size_t NumberLength(std::string_view text, std::string_view decimalSeparator) {
  std::size_t length = !text.empty() && IsSign(text.front()) ? 1 : 0;
  while (length < text.size()) {
    if (IsDigit(text[length]))
      ++length;
    else if (!decimalSeparator.empty() && text.substr(length).starts_with(decimalSeparator))
      length += decimalSeparator.size();
    else
      break;
  }
  std::size_t exponent = length + 1;
  if (length < text.size() && IsExponentMark(text[length])) {
    if (exponent < text.size() && IsSign(text[exponent])) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
      length = exponent;
    }
  }
  return length;
}

// Reads the whole of `number` in the locale's notation; a leading '+' is accepted once.
std::optional<double> ReadDecimal(std::string_view number, std::string_view decimalSeparator) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  std::string normalised;
  normalised.reserve(number.size());
  for (std::size_t index = 0; index < number.size();) {
    if (!decimalSeparator.empty() && number.substr(index).starts_with(decimalSeparator)) {
      normalised += '.';
      index += decimalSeparator.size();
    } else {
      normalised += number[index++];
    }
  }
  double value = 0.0;
  const char* end = normalised.data() + normalised.size();
  const auto [stop, error] = std::from_chars(normalised.data(), end, value, std::chars_format::general);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value == 0.0 ? 0.0 : value;  // "-0" is 0
}

// What may follow the number: nothing, the units, or a prefix and then
// optionally the units, blanks between them. Empty for anything else.
std::optional<double> FactorOfRest(std::string_view rest, std::string_view units) {
  rest = TrimFront(rest);
  if (rest.empty() || (!units.empty() && rest == units)) return 1.0;
  for (const auto& suffix : SuffixFactors) {
    if (!rest.starts_with(suffix.Suffix)) continue;
    const std::string_view after = TrimFront(rest.substr(suffix.Suffix.size()));
    if (after.empty() || (!units.empty() && after == units)) return suffix.Factor;
  }
  return std::nullopt;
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
  // The sign is added later. 1234.56 with five digits gives "1.2346e+03" here, and the buffer has
  // room for 58 significant digits next to a three-digit exponent.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                    std::chars_format::scientific, digits - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto exponentMark = scientific.find('e');
  std::string significant(1, scientific[0]);
  // With one digit there is no point and the mark sits at position 1, leaving nothing to append.
  if (exponentMark > 2) significant += scientific.substr(2, exponentMark - 2);
  int exponent = 0;
  // Steps over a plus sign, which from_chars does not accept.
  std::from_chars(scientific.data() + exponentMark + 1 + (scientific[exponentMark + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  double rounded = 0.0;
  std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);

  std::string text = value < 0 ? "-" : "";
  // The choice rests on the rounded value: 999.9 with three digits becomes 1.00e+03, whose
  // exponent 3 is not below 3, so the text is "1E+0003".
  if (exponent < digits && rounded >= SmallestFixedMagnitude) {
    std::string integerPart, fraction;
    if (exponent >= 0) {
      // For 1234.56 with five digits, "12346" and exponent 3 split into "1234" and "6". The
      // exponent is below the digit count, so the split never falls behind the last digit.
      integerPart = significant.substr(0, static_cast<std::size_t>(exponent) + 1);
      fraction = significant.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
      // Built piecewise: GCC 12 warns falsely (-Wrestrict) on the one-line forms.
      integerPart.push_back('0');
      // 0.05 with three digits has "500" and exponent -2: one zero goes in front, and "0500" is
      // stripped to "05", giving 0.05.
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
  // Pads to four digits, so 20 becomes 0020; longer exponents would stay whole.
  if (exponentText.size() < ExponentDigits) exponentText.insert(0, ExponentDigits - exponentText.size(), '0');
  text += exponent < 0 ? "E-" : "E+";
  return text + exponentText;
}

std::optional<double> ParseParameterText(std::string_view text, std::string_view units,
                                         std::string_view decimalSeparator) {
  const std::string typed = WithUtf8Signs(Trim(text));
  const std::string_view scan(typed);
  const std::size_t length = NumberLength(scan, decimalSeparator);
  const std::optional<double> factor = FactorOfRest(scan.substr(length), units);
  if (!factor) return std::nullopt;
  const std::optional<double> number = ReadDecimal(scan.substr(0, length), decimalSeparator);
  if (!number) return std::nullopt;
  return *number * *factor;
}
