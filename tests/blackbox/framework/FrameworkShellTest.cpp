// SPDX-License-Identifier: GPL-3.0-or-later
// A shell of two plug-ins: enumeration and the selection while connecting.
#include <cstring>

#include "tests/blackbox/framework/FrameworkFixture.h"

namespace {

using namespace QorHost;

// Packs four characters into the number that a shell entry uses as its ID, for comparison with
// what the module returns. The tests walk through the two entries by repeated requests for the
// next one, or let the host name an entry while the module connects. Which entry is chosen and how
// the shell presents itself depend on answers the host gives during Create, so these are set
// first.
int32_t ShellID(const char (&Characters)[5]) {
  int32_t Value = 0;
  std::memcpy(&Value, Characters, sizeof(Value));  // first character in the least significant byte
  return Value;
}

// There is no SetUp, because each test has to prepare the host's answers before it calls Create.
class TShellModule : public TFrameworkFixture {};

TEST_F(TShellModule, EnumerationAnswersEachEntryThenStartsAgain) {
  Create(FrameworkTest::Shell);
  char Name[kTextBufferSize] = {};
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, Name), ShellID("Sh1a"));
  EXPECT_STREQ(Name, "Shell One");
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, Name), ShellID("Sh2b"));
  EXPECT_STREQ(Name, "Shell Two");
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, Name), 0);
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, Name), ShellID("Sh1a"));
  // The position stood at the second entry, so without the restart the next call would return
  // "Sh2b".
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, nullptr), 0);  // and the position starts again
  EXPECT_EQ(Dispatch(effShellGetNextPlugin, 0, 0, Name), ShellID("Sh1a"));
}

TEST_F(TShellModule, HostSelectsAnEntryWhileConnecting) {
  // The host both says that it knows shells and names an entry. The ID, channel counts and
  // category below then come from that entry and not from the shell.
  Host.CanDoAnswers["shellCategory"] = 1;
  CurrentId = ShellID("Sh1a");
  Create(FrameworkTest::Shell);
  EXPECT_EQ(Instance->Effect()->uniqueID, ShellID("Sh1a"));
  EXPECT_EQ(Instance->Effect()->numInputs, 1);
  EXPECT_EQ(Instance->Effect()->numOutputs, 1);
  EXPECT_EQ(Instance->PlugCategory(), 1);  // vpcEffect
  EXPECT_EQ(Reports(FrameworkTest::Instanciated).size(), 1u);
  EXPECT_GE(Host.Count(audioMasterIOChanged), 1u);
}

TEST_F(TShellModule, UnknownOrMissingSelectionKeepsTheShell) {
  Host.CanDoAnswers["shellCategory"] = 1;
  // This ID matches neither entry, so the module stays a shell and no entry's callback runs.
  CurrentId = ShellID("none");
  Create(FrameworkTest::Shell);
  EXPECT_EQ(Instance->PlugCategory(), 10);  // vpcShell
  EXPECT_TRUE(Reports(FrameworkTest::Instanciated).empty());
}

TEST_F(TShellModule, HostWithoutShellSupportSeesAnUnknownCategory) {
  // The host gives no answer about shells here, and the category is 0 where the test above got 10.
  Create(FrameworkTest::Shell);
  EXPECT_EQ(Instance->PlugCategory(), 0);
}

}  // namespace
