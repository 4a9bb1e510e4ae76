// SPDX-License-Identifier: GPL-3.0-or-later
// Arguments reach vsttool exactly as given: on Windows one command line is
// quoted for the C runtime to split again and read back as UTF-16, where a
// slip shows as a changed argument. vsttool repeats an unknown command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/tools/ToolFixture.h"

namespace {

struct TArgument {
  const char* Name;
  std::string Text;
};

void PrintTo(const TArgument& Case, std::ostream* Out) { *Out << Case.Name; }

class ArgumentsArriveAsGiven : public testing::TestWithParam<TArgument> {};

TEST_P(ArgumentsArriveAsGiven, InVsttoolsOwnWords) {
  const TProcessResult Result = RunProcess({kVstTool, GetParam().Text});
  EXPECT_NE(Result.Output.find("unknown command '" + GetParam().Text + "'"), std::string::npos) << Result.Output;
}

INSTANTIATE_TEST_SUITE_P(Tricky, ArgumentsArriveAsGiven,
                         testing::Values(TArgument{"Spaces", "two  words"}, TArgument{"Tab", "a\tb"},
                                         TArgument{"Quote", "say \"phase\""},
                                         TArgument{"BackslashBeforeQuote", "a\\\"b"},
                                         TArgument{"TrailingBackslashes", "folder with space\\\\"},
                                         TArgument{"Backslashes", "C:\\a\\\\b"},
                                         TArgument{"BeyondAscii", "Phase \xC2\xB0 \xCF\x80 \xE6\xB8\xAC"}),
                         CaseName);

}  // namespace
