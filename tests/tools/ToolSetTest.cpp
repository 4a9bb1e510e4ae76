// SPDX-License-Identifier: GPL-3.0-or-later
// Reading vsttool's command lines, and "vsttool set" run as its own program.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/CLocale.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/ParameterOptions.h"
#include "platform/Qor_Process.h"

namespace {

// Tests how command lines are read and how the "set" command behaves, at two levels. The reading
// tests run in-process: they hand argument lists to ReadCommandLine with a small command declared
// here, then inspect the returned CommandLine or the std::invalid_argument thrown. The last test
// instead starts the built program on the stereo plug-in, once per table row, and judges it by
// exit code and printed text. As each row gets a fresh process, no row depends on what an earlier
// one set.
constexpr ToolOption kOptions[] = {{"--block", "N", "block size"}, {"--quiet", nullptr, "say less"}};
// The name "try" and the text "PLUGIN.so IN" come back in the refusals expected below, so changing
// either here means changing those messages too. Both one and three positional arguments are
// refused against that text.
const ToolCommand kCommand{"try", "PLUGIN.so IN", "a command to read lines for", kOptions, "vsttool try x.so in.wav", nullptr};

CommandLine Read(const std::vector<std::string>& Arguments) { return ReadCommandLine(kCommand, Arguments); }

TEST(CommandLineReading, TakesSettingsOptionsAndPositionalArgumentsInAnyOrder) {
  // Options sit between the two file names on purpose: 64 must go to --block and not be counted as
  // a third positional argument.
  const CommandLine Line = Read({"x.so", "--set", "Phase=0.5", "--block", "64", "--set-text", "0= 90 \xC2\xB0", "--quiet",
                                 "in.wav"});
  EXPECT_EQ(Line.Positional, (std::vector<std::string>{"x.so", "in.wav"}));
  // Stops the test here on a wrong count, because the indexing below would otherwise read past the
  // end of the vector.
  ASSERT_EQ(Line.Settings.size(), 2u);
  EXPECT_EQ(Line.Settings[0].Parameter, "Phase");
  EXPECT_EQ(Line.Settings[0].Value, "0.5");
  EXPECT_FALSE(Line.Settings[0].Typed);
  EXPECT_EQ(Line.Settings[1].Parameter, "0");
  // Only the equals sign is removed: the space after it stays part of the value.
  EXPECT_EQ(Line.Settings[1].Value, " 90 \xC2\xB0");
  EXPECT_TRUE(Line.Settings[1].Typed);
  EXPECT_EQ(Line.Value("--block", 1, 1024, 512), 64);
  EXPECT_TRUE(Line.Has("--quiet"));
  // With --block absent, the last argument, 512, comes back as the default.
  EXPECT_EQ(Read({"x.so", "in.wav"}).Value("--block", 1, 1024, 512), 512);
}

TEST(CommandLineReading, RefusesWhatTheCommandDoesNotTake) {
  const struct {
    std::vector<std::string> Arguments;
    const char* Message;
  } Cases[] = {
      {{"x.so", "in.wav", "--set"}, "--set needs a value"},
      {{"x.so", "in.wav", "--set", "Phase"}, "expects NAME=VALUE"},
      {{"x.so", "in.wav", "--set-text", "=1"}, "expects NAME=VALUE"},
      {{"x.so", "in.wav", "--fast"}, "unknown option --fast (vsttool try --help lists them)"},
      {{"x.so"}, "expected PLUGIN.so IN"},
      {{"x.so", "in.wav", "out.wav"}, "expected PLUGIN.so IN"},
  };
  for (const auto& Case : Cases) {
    try {
      Read(Case.Arguments);
      // Reached only when Read returns normally, so a line wrongly accepted fails the test instead
      // of passing silently.
      ADD_FAILURE() << "accepted " << Case.Message;
    } catch (const std::invalid_argument& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
}

// Ranges read as people write them.
TEST(CommandLineReading, NumbersOutsideTheRangeAreNamedPlainly) {
  try {
    // Reading alone accepts 100, since the range is first given to Value, which throws. The bounds
    // are doubles but must print as 8000 and 768000, without decimals or an exponent.
    ReadCommandLine(kCommand, std::vector<std::string>{"x.so", "in.wav", "--block", "100"})
        .Value("--block", 8000.0, 768000.0, 44100.0, "Hz");
    ADD_FAILURE() << "accepted 100";
  } catch (const std::invalid_argument& Error) {
    EXPECT_STREQ(Error.what(), "--block needs a number from 8000 to 768000 Hz, got '100'");
  }
}

struct TToolCase {
  std::vector<std::string> Options;
  int ExitCode;
  const char* Line;
};

TEST(VstToolSet, SetsParametersByIndexOrNameAsValuesOrTypedText) {
  // Phase spans 360 degrees over 0 to 1 and wraps: 1.5k is 1500, which leaves 60 after four turns,
  // and 60 / 360 prints as 0.166667; -30 becomes 330, or 0.916667. It starts at 45 degrees, so
  // typing 45.0 succeeds without changing anything, while refused text leaves that same 45
  // showing.
  const TToolCase Cases[] = {
      {{"--set", "Phase=0.25"}, 0, "set Phase = 90\xC2\xB0 (normalised 0.25)\n"},
      {{"--set-text", "0=1.5k"}, 0, "0  Phase = 60\xC2\xB0  (0.166667)\n"},
      {{"--set-text", "Phase=-30"}, 0, "set Phase = 330\xC2\xB0 (normalised 0.916667)\n"},
      {{"--set-text", "Phase=45.0"}, 0, "set Phase = 45\xC2\xB0 (normalised 0.125)\n"},  // the value it has
      {{"--set", "1=1"}, 0, "1  Suppress Ringing = On  (1)\n"},
      {{"--set", "Phase=2"}, 2, "must be a number from 0 to 1"},
      {{"--set", "phase=0.25"}, 0, "set Phase = 90\xC2\xB0 (normalised 0.25)\n"},  // one name in any case
      {{"--set", "Gain=0.5"}, 2, "no parameter named 'Gain'; the plug-in has 'Phase', 'Suppress Ringing', 'Low End'"},
      {{"--set", "7=0.5"}, 2, "outside 0..2"},
      {{"--set-text", "Phase=22,5"}, 2, "the plug-in did not take '22,5' for Phase: it still shows 45\xC2\xB0"},
      {{"--set-text", "Phase=abc"}, 2, "did not take 'abc'"},
      {{"--set-text", "Phase=inf"}, 2, "did not take 'inf'"},
      {{"--set-text", "Phase=9O"}, 2, "did not take '9O'"},
      {{"--set-text", "Phase=4 5"}, 2, "did not take '4 5'"},
      {{"--set-text", "Phase=0x10"}, 2, "did not take '0x10'"},
      {{"--set-text", "Phase=1e2"}, 0, "set Phase = 100\xC2\xB0 (normalised 0.277778)\n"},
      {{"--set-text", "Phase=-0"}, 0, "set Phase = 0\xC2\xB0 (normalised 0)\n"},
      // No parser of its own: the texts the switch shows.
      {{"--set-text", "Suppress Ringing=on"}, 0, "set Suppress Ringing = On (normalised 1)\n"},
      {{"--set-text", "Suppress Ringing= OFF "}, 0, "set Suppress Ringing = Off (normalised 0)\n"},
      {{"--set-text", "Suppress Ringing=1"}, 2, "Suppress Ringing takes one of 'Off', 'On', not '1'"},
      {{"--set-text", "Low End=EXTENDED"}, 0, "set Low End = Extended (normalised 1)\n"},
      {{"--set-text", "2=standard"}, 0, "2  Low End = Standard  (0)\n"},
      {{"--set-text", "Low End=long"}, 2, "Low End takes one of 'Standard', 'Extended', not 'long'"},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Command = {QOR_VSTTOOL, "set", QOR_STEREO_PLUGIN};
    Command.insert(Command.end(), Case.Options.begin(), Case.Options.end());
    const TProcessResult Result = RunProcess(Command);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Options.back() << "\n" << Result.Output;
    // Results and refusals are both sought in the same captured output, as a fragment anywhere in
    // it.
    EXPECT_NE(Result.Output.find(Case.Line), std::string::npos) << Case.Options.back() << "\n" << Result.Output;
  }
}

}  // namespace
