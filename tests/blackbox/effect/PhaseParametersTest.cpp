// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's parameters and programs as a host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/CaseName.h"
#include "tests/support/PhaseBuilds.h"
#include "tests/support/CLocale.h"
#include "host/Qor_PluginInstance.h"
#include "vst/Qor_VSTParameters.h"
#include "vst/Qor_VSTPrograms.h"

namespace {

using namespace QorHost;

// The degree sign in UTF-8, two bytes; the typed cases below also try the single byte B0.
constexpr const char* kDegree = "\xC2\xB0";

// Each test gets its own library load, recording host and opened instance, so parameter and
// program changes never leak from one test into the next.
class TPhasePlugin : public ::testing::TestWithParam<TPhaseBuild> {
 protected:
  // The instance is only opened: no sample rate or block size is set and it is not resumed, so the
  // tests here see the state right after opening.
  void SetUp() override {
    Instance = std::make_unique<PluginInstance>(Library, Host);
    Instance->Open();
  }
  intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0.0f) {
    return Instance->Dispatch(Opcode, Index, Value, Ptr, Opt);
  }
  // The dispatcher takes an untyped mutable pointer for every opcode, hence the cast. The result
  // is the plug-in's answer: 1 when it took the text, 0 when it did not.
  intptr_t TypeText(int32_t Index, const std::string& Text) {
    return Dispatch(effString2Parameter, Index, 0, const_cast<char*>(Text.c_str()));
  }

  // Declaration order matters: the instance is destroyed first, then the host it reports to, and
  // the library is unloaded last.
  PluginLibrary Library{GetParam().Path};
  RecordingHost Host;
  std::unique_ptr<PluginInstance> Instance;
};

TEST_P(TPhasePlugin, PhaseAt45DegreesReadsBackAsTheHostSeesIt) {
  EXPECT_EQ(Instance->ParameterName(0), "Phase");
  EXPECT_EQ(Instance->ParameterDisplay(0), "45");
  EXPECT_EQ(Instance->ParameterLabel(0), kDegree);
  // The normalised value is the angle over a full turn: 45 / 360 = 0.125.
  EXPECT_FLOAT_EQ(Instance->Parameter(0), 0.125f);
  Instance->SetParameter(0, 0.25f);
  EXPECT_EQ(Instance->ParameterDisplay(0), "90");
  // One third has no exact float, yet the display must still read a whole 120.
  Instance->SetParameter(0, 1.0f / 3.0f);
  EXPECT_EQ(Instance->ParameterDisplay(0), "120");

  EXPECT_EQ(Instance->ParameterName(1), "Suppress Ringing");
  EXPECT_EQ(Instance->ParameterLabel(1), "");
  EXPECT_EQ(Instance->ParameterDisplay(1), "Off");
  Instance->SetParameter(1, 1.0f);
  EXPECT_EQ(Instance->ParameterDisplay(1), "On");

  EXPECT_EQ(Instance->ParameterName(2), "Low End");
  EXPECT_EQ(Instance->ParameterLabel(2), "");
  EXPECT_EQ(Instance->ParameterDisplay(2), "Standard");
  Instance->SetParameter(2, 1.0f);
  EXPECT_EQ(Instance->ParameterDisplay(2), "Extended");

  // One index past the end and one below zero: both answer with a placeholder name or text, and
  // the value reads as 0.
  EXPECT_EQ(Instance->ParameterName(3), "undefined");
  EXPECT_EQ(Instance->ParameterDisplay(-1), "undefined");
  EXPECT_EQ(Instance->Parameter(3), 0.0f);
}

// Normalised is expected twice, as the parameter's value afterwards and as the value sent to the
// host.
struct TTypedCase {
  std::string Text;
  const char* Display;
  float Normalised;
};

// The rows run in order on one instance, and a text that is no number is expected to leave the
// value of the row before it. "abc" reads 0.005 because "5m" came first, and the last rows read
// 280 because 1e3 wraps to 1000 - 2 * 360. Moving or inserting a row changes what those rows must
// expect.
TEST_P(TPhasePlugin, TypedTextIsParsedAndSentAsAutomation) {
  const TTypedCase Cases[] = {
      {"45\xC2\xB0", "45", 0.125f},
      {" 90 \xC2\xB0 ", "90", 0.25f},
      {"1.5k", "60", 60.0f / 360.0f},  // wraps as the dial turns: what plays is what the host reads
      {"-30", "330", 330.0f / 360.0f},
      {"400", "40", 40.0f / 360.0f},
      {"360", "360", 1.0f},  // a full turn stays
      {"720", "0", 0.0f},
      {"3\xB5", "3E-0006", 3e-6f / 360.0f},  // Latin-1 micro sign from an ANSI host
      {"90\xB0", "90", 0.25f},
      {"5m", "0.005", 0.005f / 360.0f},
      {"abc", "0.005", 0.005f / 360.0f},  // keeps the current value
      {"1E2", "100", 100.0f / 360.0f},
      {"1e3", "280", 280.0f / 360.0f},
      {"9O", "280", 280.0f / 360.0f},  // a typed slip keeps it too
      {"", "280", 280.0f / 360.0f},
      {"1E39", "280", 280.0f / 360.0f},  // beyond a single: no number
      {std::string(100000, '7'), "280", 280.0f / 360.0f},  // read no further than a typed text can be
  };
  for (const auto& Case : Cases) {
    // Forgets the requests of earlier rows, so that the count below belongs to this text alone.
    Host.Clear();
    // Even a text that is no number is answered with 1. The message shows 16 characters at most,
    // which keeps the row of 100000 digits readable.
    EXPECT_EQ(TypeText(0, Case.Text), 1) << Case.Text.substr(0, 16);
    EXPECT_EQ(Instance->ParameterDisplay(0), Case.Display) << Case.Text.substr(0, 16);
    EXPECT_FLOAT_EQ(Instance->Parameter(0), Case.Normalised) << Case.Text.substr(0, 16);
    const auto Automation = Host.Requests(audioMasterAutomate);
    // Exactly one automation request is expected per text, also when the value stays as it was.
    // This has to be an ASSERT, as the next lines read the first element.
    ASSERT_EQ(Automation.size(), 1u) << Case.Text.substr(0, 16);
    EXPECT_EQ(Automation[0].Index, 0);
    EXPECT_FLOAT_EQ(Automation[0].Opt, Case.Normalised) << Case.Text.substr(0, 16);
  }
  EXPECT_EQ(TypeText(1, "1"), 0);  // no parser for the switches: hosts pick from their texts
  EXPECT_EQ(TypeText(2, "Extended"), 0);
  // A null text is refused, unlike the empty string in the table, which is accepted and keeps the
  // value.
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, nullptr), 0);
  EXPECT_EQ(TypeText(3, "1"), 0);
}

TEST_P(TPhasePlugin, ParameterPropertiesDescribeEveryParameter) {
  // Zeroed so that bytes the plug-in leaves unwritten are equal in the whole-record comparison at
  // the end.
  TVstParameterPropertyRecord Phase{}, Switch{}, LowEnd{};
  ASSERT_EQ(Dispatch(effGetParameterProperties, 0, 0, &Phase), 1);
  EXPECT_EQ(Phase.Flags, 20);
  EXPECT_STREQ(Phase.Label, "Phase");
  EXPECT_STREQ(Phase.ShortLabel, "Phase");
  // The steps are in normalised units: 1, 0.5 and 2 degrees, each divided by 360.
  EXPECT_FLOAT_EQ(Phase.StepFloat, 1.0f / 360.0f);
  EXPECT_FLOAT_EQ(Phase.SmallStepFloat, 0.5f / 360.0f);
  EXPECT_FLOAT_EQ(Phase.LargeStepFloat, 2.0f / 360.0f);
  EXPECT_EQ(Phase.MinInteger, 0);
  EXPECT_EQ(Phase.MaxInteger, 0);
  EXPECT_EQ(Phase.StepInteger, 1);
  EXPECT_EQ(Phase.LargeStepInteger, 2);
  EXPECT_EQ(Phase.DisplayIndex, 0);

  ASSERT_EQ(Dispatch(effGetParameterProperties, 1, 0, &Switch), 1);
  EXPECT_EQ(Switch.Flags, 19);
  EXPECT_STREQ(Switch.Label, "Suppress Ringing");
  EXPECT_STREQ(Switch.ShortLabel, "No Ring");
  EXPECT_EQ(Switch.MinInteger, 0);
  EXPECT_EQ(Switch.MaxInteger, 1);
  EXPECT_EQ(Switch.StepInteger, 1);
  EXPECT_EQ(Switch.LargeStepInteger, 2);
  EXPECT_FLOAT_EQ(Switch.StepFloat, 0.01f);
  EXPECT_FLOAT_EQ(Switch.SmallStepFloat, 0.002f);
  EXPECT_FLOAT_EQ(Switch.LargeStepFloat, 0.05f);
  EXPECT_EQ(Switch.DisplayIndex, 1);

  // The same switch but for its names and place.
  ASSERT_EQ(Dispatch(effGetParameterProperties, 2, 0, &LowEnd), 1);
  EXPECT_STREQ(LowEnd.Label, "Low End");
  EXPECT_STREQ(LowEnd.ShortLabel, "Low End");
  EXPECT_EQ(LowEnd.DisplayIndex, 2);
  // The longer label is copied over the shorter one, so no tail of the old text is left behind.
  // The other direction would leave the end of "Suppress Ringing" after the terminator, and memcmp
  // compares those bytes too.
  std::strcpy(LowEnd.Label, Switch.Label);
  std::strcpy(LowEnd.ShortLabel, Switch.ShortLabel);
  LowEnd.DisplayIndex = Switch.DisplayIndex;
  EXPECT_EQ(std::memcmp(&LowEnd, &Switch, sizeof(Switch)), 0);
  EXPECT_EQ(Dispatch(effCanBeAutomated, 0), 1);
}

TEST_P(TPhasePlugin, SixProgramsNamedAToF) {
  EXPECT_EQ(Instance->Effect()->numPrograms, 6);
  EXPECT_EQ(Dispatch(effGetProgram), 0);
  const char* Names[] = {"A", "B", "C", "D", "E", "F"};
  for (int32_t Index = 0; Index < 6; ++Index) EXPECT_EQ(Instance->ProgramName(Index), Names[Index]);
  char Name[kTextBufferSize] = {};
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 5, 0, Name), 1);
  EXPECT_STREQ(Name, "F");
  // Index 6 is the first one past the last program.
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 6, 0, Name), 0);
  EXPECT_EQ(Instance->Text(effGetProgramName), "A");

  // A name of 60 characters is cut to its first 50.
  const std::string Long(60, 'p');
  Dispatch(effSetProgramName, 0, 0, const_cast<char*>(Long.c_str()));
  EXPECT_EQ(Instance->Text(effGetProgramName), std::string(50, 'p'));
}

TEST_P(TPhasePlugin, SelectingAProgramAppliesItsValues) {
  // A program number out of range is ignored, and program 0 stays selected.
  for (intptr_t Outside : {6, -1}) {
    Dispatch(effSetProgram, 0, Outside);
    EXPECT_EQ(Dispatch(effGetProgram), 0);
  }
  // The edits are made while program 3 is selected, so they belong to it: going back to program 0
  // must show its untouched 45 and Off.
  Dispatch(effSetProgram, 0, 3);
  Instance->SetParameter(0, 0.5f);
  Instance->SetParameter(1, 1.0f);
  Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(Instance->ParameterDisplay(0), "45");
  EXPECT_EQ(Instance->ParameterDisplay(1), "Off");

  // Drops the requests of the edits and selections above, leaving the counts below to the next
  // selection.
  Host.Clear();
  Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(Dispatch(effGetProgram), 3);
  EXPECT_EQ(Instance->ParameterDisplay(0), "180");
  EXPECT_EQ(Instance->ParameterDisplay(1), "On");
  // The host is told once to refresh its display, and the restored values are not reported as
  // automation.
  EXPECT_EQ(Host.Count(audioMasterUpdateDisplay), 1u);
  EXPECT_EQ(Host.Count(audioMasterAutomate), 0u);
  // Selecting the program that is already current sends no further refresh, so the count stays at
  // 1.
  Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(Host.Count(audioMasterUpdateDisplay), 1u);
}

// A build answers 1 to a bank or program that carries its own identifier and -1 to that of the
// other build. The two identifiers differ only in their last byte.
TEST_P(TPhasePlugin, BanksLoadOnlyForTheirOwnBuild) {
  const bool Stereo = GetParam().Channels == 2;
  TVstPatchChunkInfo Info{};
  Info.PluginUniqueID = 0x50686132;  // Pha2, the stereo build
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, &Info), Stereo ? 1 : -1);
  Info.PluginUniqueID = 0x50686131;
  EXPECT_EQ(Dispatch(effBeginLoadProgram, 0, 0, &Info), Stereo ? -1 : 1);
  // The plug-in writes the chunk's address here and returns its size in bytes.
  void* Chunk = nullptr;
  EXPECT_GT(Dispatch(effGetChunk, 0, 0, &Chunk), 0);  // the programs' empty chunks, for a host that asks
}

TEST_P(TPhasePlugin, ProcessingSendsNoMidi) {
  // Taken from the plug-in's own record, so the mono build is handed one channel and the stereo
  // build two.
  const int32_t Channels = Instance->Effect()->numOutputs;
  AudioBuffer<float> Input(static_cast<std::size_t>(Channels), 256, 0.5f);
  AudioBuffer<float> Output(static_cast<std::size_t>(Channels), 256);
  Instance->ProcessReplacing(Input, Output);
  EXPECT_EQ(Host.Count(audioMasterProcessEvents), 0u);
}

// Runs every test of the fixture once for each entry of kBothBuilds.
INSTANTIATE_TEST_SUITE_P(BothBuilds, TPhasePlugin, ::testing::ValuesIn(kBothBuilds), CaseName);

}  // namespace
