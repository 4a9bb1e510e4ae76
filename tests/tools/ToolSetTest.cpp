// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter options of vsttool, and "vsttool set" run as its own program.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/CLocale.h"
#include "tools/vsttool/ParameterOptions.h"
#include "platform/Qor_Process.h"

namespace {

TEST(ParameterOptions, TakesSettingsAndLeavesTheOtherArguments) {
  const std::vector<std::string> Arguments = {"in.wav", "--set", "Phase=0.5", "--set-text", "0= 90 \xC2\xB0",
                                              "out.wav"};
  std::vector<std::string> Rest;
  const auto Settings = TakeParameterSettings(Arguments, Rest);
  EXPECT_EQ(Rest, (std::vector<std::string>{"in.wav", "out.wav"}));
  ASSERT_EQ(Settings.size(), 2u);
  EXPECT_EQ(Settings[0].Parameter, "Phase");
  EXPECT_EQ(Settings[0].Value, "0.5");
  EXPECT_FALSE(Settings[0].Typed);
  EXPECT_EQ(Settings[1].Parameter, "0");
  EXPECT_EQ(Settings[1].Value, " 90 \xC2\xB0");
  EXPECT_TRUE(Settings[1].Typed);
}

TEST(ParameterOptions, RejectsMalformedOptions) {
  const std::vector<std::vector<std::string>> Malformed = {{"--set"}, {"--set", "Phase"}, {"--set-text", "=1"}};
  for (const auto& Arguments : Malformed) {
    std::vector<std::string> Rest;
    EXPECT_THROW(TakeParameterSettings(Arguments, Rest), std::invalid_argument) << Arguments.back();
  }
}

struct TToolCase {
  std::vector<std::string> Options;
  int ExitCode;
  const char* Line;
};

TEST(VstToolSet, SetsParametersByIndexOrNameAsValuesOrTypedText) {
  const TToolCase Cases[] = {
      {{"--set", "Phase=0.25"}, 0, "0  Phase = 90\xC2\xB0  (0.25)\n"},
      {{"--set-text", "0=1.5k"}, 0, "0  Phase = 60\xC2\xB0  (0.166667)\n"},
      {{"--set", "1=1"}, 0, "1  Suppress Ringing = On  (1)\n"},
      {{"--set", "Phase=2"}, 2, "must be a number from 0 to 1"},
      {{"--set", "Gain=0.5"}, 2, "no parameter named 'Gain'"},
      {{"--set", "7=0.5"}, 2, "outside 0..1"},
      {{"--set-text", "Suppress Ringing=on"}, 2, "does not accept 'on'"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Command = {QOR_VSTTOOL, "set", QOR_STEREO_PLUGIN};
    Command.insert(Command.end(), Case.Options.begin(), Case.Options.end());
    const TProcessResult Result = RunProcess(Command);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Options.back() << "\n" << Result.Output;
    EXPECT_NE(Result.Output.find(Case.Line), std::string::npos) << Case.Options.back() << "\n" << Result.Output;
  }
}

}  // namespace
