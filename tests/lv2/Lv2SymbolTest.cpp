// SPDX-License-Identifier: GPL-3.0-or-later
// Port symbols from parameter names: hosts key saved sessions on them, so
// the rule must give what LV2 allows ([_a-zA-Z][_a-zA-Z0-9]*) for any name.
#include <gtest/gtest.h>

#include "lv2/Qor_Lv2Turtle.h"

namespace {

TEST(Lv2Symbol, LowerCaseWithOneUnderscoreForEveryOtherRun) {
  struct TCase {
    const char* Name;
    const char* Symbol;
  };
  const TCase Cases[] = {
      {"Phase", "phase"},
      {"Suppress Ringing", "suppress_ringing"},
      {"Low End", "low_end"},
      {"  Gain (dB) ", "gain_db"},
      {"Mix-Dry/Wet", "mix_dry_wet"},
      {"3 Band EQ", "_3_band_eq"},
      {"Gr\xC3\xB6\xC3\x9F" "e", "gr_e"},
      {"Q2", "q2"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Lv2Symbol(Case.Name), Case.Symbol) << Case.Name;
}

}  // namespace
