// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vst/Qor_VSTParameterText.h"

namespace {

// The tests cover both conversions between a parameter value and its text: FormatGeneralFloat
// turns a number into a string, ParseParameterText turns typed text into an optional number. Two
// of them are tables in which a row holds its input and expected result, and a loop prints the
// input on a mismatch so that the failing row can be found. The rows of the parsing table are all
// read with the degree sign as units.
const char* const kDegree = "\xC2\xB0";

struct TFormatCase {
  double Value;
  int Digits;
  const char* Separator;
  const char* Expected;
};

// Digits counts significant digits, not decimals: with 4, 123.456 becomes 123.5 and 1/3 becomes
// 0.3333.
TEST(FormatGeneralFloat, RoundsToSignificantDigitsAndPicksNotation) {
  const TFormatCase Cases[] = {
      {45.0, 4, ".", "45"},
      {22.5, 4, ".", "22.5"},
      {123.456, 4, ".", "123.5"},
      {1.0 / 3.0, 4, ".", "0.3333"},
      {1.0 / 3.0, 4, ",", "0,3333"},
      {-0.125, 5, ".", "-0.125"},
      {0.0, 4, ".", "0"},
      {360.0, 4, ".", "360"},
      {0.0001, 4, ".", "0.0001"},
      {0.00001234, 4, ".", "1.234E-0005"},
      {9999.4, 4, ".", "9999"},
      {9999.5, 4, ".", "1E+0004"},  // rounding adds an integer digit
      {1.5e20, 4, ",", "1,5E+0020"},
      {0.333333333333333333, 15, ".", "0.333333333333333"},
      {std::numeric_limits<double>::quiet_NaN(), 4, ".", "NAN"},
      {-std::numeric_limits<double>::infinity(), 4, ".", "-INF"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(FormatGeneralFloat(Case.Value, Case.Digits, Case.Separator), Case.Expected) << Case.Value;
}

TEST(FormatGeneralFloat, TakesAMultiByteSeparator) {
  // The literal is split because a hex escape swallows the hex digits that follow it: "\xAB5"
  // would be one escape.
  EXPECT_EQ(FormatGeneralFloat(2.5, 4, "\xD9\xAB"), "2\xD9\xAB" "5");
}

struct TParseCase {
  const char* Text;
  const char* Separator;
  std::optional<double> Expected;
  const char* Units = kDegree;
};

TEST(ParseParameterText, ReadsTypedValuesWithUnitsAndFactors) {
  const TParseCase Cases[] = {
      {"45\xC2\xB0", ".", 45.0},
      {" 90 \xC2\xB0 ", ".", 90.0},
      {"1.5k", ".", 1500.0},
      {"2K", ".", 2048.0},
      {"3G", ".", 3e9},
      {"5 cm", ".", std::nullopt},  // one prefix, then only the units
      {"7c", ".", 0.07},
      {"4\xC2\xB5", ".", 4e-6},
      {"4\xB5", ".", 4e-6},  // Latin-1 micro sign
      {"4\xC3\xB5", ".", std::nullopt},  // a UTF-8 letter ending in the byte B5 is no micro sign
      {"abc", ".", std::nullopt},
      {"", ".", std::nullopt},
      {"1E2", ".", 100.0},
      {"1e2", ".", 100.0},
      {"-12.5", ".", -12.5},
      {"+3", ".", 3.0},
      {"+-3", ".", std::nullopt},
      {"1,5", ",", 1.5},
      {"1.5", ",", std::nullopt},  // not the locale's separator
      {"1,5", ".", std::nullopt},
      {"1.2.3", ".", std::nullopt},
      {"1E", ".", std::nullopt},
      {"m5", ".", std::nullopt},
      {"\t\n 12 \r", ".", 12.0},
      // A typed slip is no value: nothing may follow but a prefix and the units.
      {"9O", ".", std::nullopt},
      {"4 5", ".", std::nullopt},
      {"0x10", ".", std::nullopt},
      {"45\xC2\xB0\xC2\xB0", ".", std::nullopt},
      {"\xC2\xB0" "45", ".", std::nullopt},
      {"inf", ".", std::nullopt},
      {"1e", ".", std::nullopt},
      {"1.5 k \xC2\xB0", ".", 1500.0},
      {"2e-1k", ".", 200.0},
      {"-1E+2", ".", -100.0},
      // Multi-byte characters whose last byte is the Latin-1 micro or degree
      // sign stay whole: as the units they are taken away, and no sign is read.
      {"4\xE2\x82\xB5", ".", 4.0, "\xE2\x82\xB5"},              // U+20B5
      {"4\xF0\x9F\x82\xB5", ".", 4.0, "\xF0\x9F\x82\xB5"},      // U+1F0B5
      {"4\xE2\x82\xB0", ".", 4.0, "\xE2\x82\xB0"},              // U+20B0
      {"4\xF0\x9F\x82\xB0", ".", 4.0, "\xF0\x9F\x82\xB0"},      // U+1F0B0
  };
  for (const auto& Case : Cases) {
    const auto Value = ParseParameterText(Case.Text, Case.Units, Case.Separator);
    ASSERT_EQ(Value.has_value(), Case.Expected.has_value()) << Case.Text;
    if (Value) {
      EXPECT_DOUBLE_EQ(*Value, *Case.Expected) << Case.Text;
    }
  }
}

TEST(ParseParameterText, TakesTheUnitsOnceAfterTheNumber) {
  EXPECT_EQ(ParseParameterText("6 dB", "dB", "."), 6.0);
  EXPECT_EQ(ParseParameterText("6 dB dB", "dB", "."), std::nullopt);
  EXPECT_EQ(ParseParameterText("dB 6", "dB", "."), std::nullopt);
  EXPECT_EQ(ParseParameterText("5ms", "ms", "."), 5.0);  // the units before a prefix
  EXPECT_EQ(ParseParameterText("5 mms", "ms", "."), 0.005);
  EXPECT_EQ(ParseParameterText("6 dB", "", "."), std::nullopt);
}

TEST(ParseParameterText, MinusZeroIsZero) {
  const auto Value = ParseParameterText("-0", kDegree, ".");
  ASSERT_TRUE(Value);
  EXPECT_FALSE(std::signbit(*Value));
}

}  // namespace
