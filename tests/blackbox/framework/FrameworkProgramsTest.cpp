// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters and programs of a module without chunks, through the effect record.
#include <cstring>
#include <limits>

#include "tests/blackbox/framework/FrameworkFixture.h"
#include "vst/Qor_VSTOfflineTask.h"
#include "vst/Qor_VSTParameters.h"
#include "vst/Qor_VSTPrograms.h"

namespace {

using namespace QorHost;
using FrameworkTest::Kind;

// Drives the parameters, programs, texts and offline requests of a module with three programs and
// two parameters. Parameter 0 runs from 0 to 10 inside the module and from 0 to 1 for the host, so
// tests compare both the value the callbacks report and the one the host reads back. Parameter 1
// gets its text from a callback and cannot be automated. Each test starts from a newly opened
// instance, and Host.Clear() marks where the requests under test begin.
class TProgramsModule : public TFrameworkFixture {
 protected:
  void SetUp() override {
    Create(FrameworkTest::Programs);
    Instance->Open();
  }
  std::string ProgramName() { return Instance->Text(effGetProgramName); }
};

TEST_F(TProgramsModule, ProgramsAreNamedAndSelectedWithinBounds) {
  EXPECT_EQ(Dispatch(effGetProgram), 0);
  EXPECT_EQ(Instance->ProgramName(2), "Three");
  char Name[kTextBufferSize] = {};
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 3, 0, Name), 0);
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
  // With three programs, 3 is the first index past the end. A refused selection leaves program 0
  // current.
  for (intptr_t Outside : {intptr_t{3}, intptr_t{-1}, std::numeric_limits<intptr_t>::max()}) {
    Dispatch(effSetProgram, 0, Outside);
    EXPECT_EQ(Dispatch(effGetProgram), 0) << Outside;
  }
  Dispatch(effSetProgram, 0, 0);  // already current
  EXPECT_TRUE(Reports(FrameworkTest::BeforeProgramChange).empty());
}

TEST_F(TProgramsModule, SelectingAProgramAppliesEveryValueWithoutAutomation) {
  // Gives each program a different value to come back to: program 0 gets 0.5, program 1 is visited
  // but not changed, and program 2 gets 0.3.
  Instance->SetParameter(0, 0.5f);
  Dispatch(effSetProgram, 0, 1);
  Dispatch(effSetProgram, 0, 2);
  Instance->SetParameter(0, 0.3f);
  Host.Clear();

  Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(Dispatch(effGetProgram), 0);
  using FrameworkTest::kKindScale;
  // The expected values are 3000, 4000, 1000, 2000, 1001 and 2001. Both program callbacks come
  // before the values are applied, and for each parameter its own callback comes before the
  // module's.
  const std::vector<intptr_t> Expected = {
      FrameworkTest::BeforeProgramChange * kKindScale,   FrameworkTest::AfterProgramChange * kKindScale,
      FrameworkTest::ParameterChanged * kKindScale,      FrameworkTest::ModuleParameterChanged * kKindScale,
      FrameworkTest::ParameterChanged * kKindScale + 1,  FrameworkTest::ModuleParameterChanged * kKindScale + 1,
  };
  EXPECT_EQ(ReportSequence(), Expected);
  // The callback gets the value in the parameter's own range, so the stored 0.5 arrives as 5.0,
  // while the host below reads 0.5.
  EXPECT_FLOAT_EQ(Reports(FrameworkTest::ParameterChanged)[0].Number, 5.0f);
  // The change runs from program 2 to program 0, so the callback before it still sees 2 and the
  // one after it already sees 0.
  EXPECT_EQ(Reports(FrameworkTest::BeforeProgramChange)[0].Number, 2.0f);
  EXPECT_EQ(Reports(FrameworkTest::AfterProgramChange)[0].Number, 0.0f);
  EXPECT_EQ(Host.Count(audioMasterUpdateDisplay), 1u);
  EXPECT_EQ(Host.Count(audioMasterAutomate), 0u);
  EXPECT_FLOAT_EQ(Instance->Parameter(0), 0.5f);

  Dispatch(effSetProgram, 0, 2);
  EXPECT_FLOAT_EQ(Instance->Parameter(0), 0.3f);
  Dispatch(effSetProgram, 0, 1);
  EXPECT_FLOAT_EQ(Instance->Parameter(0), 0.0f);
}

TEST_F(TProgramsModule, ProgramNamesKeepTheirLimits) {
  const std::string Long(60, 'n');
  Dispatch(effSetProgramName, 0, 0, const_cast<char*>(Long.c_str()));
  EXPECT_EQ(ProgramName(), std::string(50, 'n'));
  EXPECT_EQ(Instance->ProgramName(0), std::string(50, 'n'));
  Command(FrameworkTest::SetTruncateStrings, 1.0f);
  // The name is not set again after the command, so the limit of 24 characters is applied when the
  // name is read.
  EXPECT_EQ(ProgramName(), std::string(24, 'n'));
  EXPECT_EQ(Instance->ProgramName(0), std::string(24, 'n'));
  EXPECT_EQ(Dispatch(effSetProgramName, 0, 0, nullptr), 0);
  EXPECT_EQ(Dispatch(effGetNumProgramCategories), 1);
}

// HostValue is what the host sends, Real is what the callback must see in the range 0 to 10, and
// ReadBack is the host's view afterwards, from 0 to 1.
struct TNormalisedCase {
  float HostValue;
  float Real;
  float ReadBack;
};

TEST_F(TProgramsModule, HostValuesAreConvertedClampedAndReachBothCallbacks) {
  // Values outside 0 to 1 stop at the nearer end, so 1.5 becomes 1 and the callback sees 10. NaN
  // compares false with both ends and must still come out as 0.
  const TNormalisedCase Cases[] = {
      {0.5f, 5.0f, 0.5f},
      {-0.5f, 0.0f, 0.0f},
      {1.5f, 10.0f, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
      {std::numeric_limits<float>::infinity(), 10.0f, 1.0f},
  };
  for (const auto& Case : Cases) {
    Host.Clear();
    Instance->SetParameter(0, Case.HostValue);
    const auto Changes = Reports(FrameworkTest::ParameterChanged);
    ASSERT_EQ(Changes.size(), 1u) << Case.HostValue;
    EXPECT_FLOAT_EQ(Changes[0].Number, Case.Real) << Case.HostValue;
    EXPECT_EQ(Reports(FrameworkTest::ModuleParameterChanged).size(), 1u);
    EXPECT_FLOAT_EQ(Instance->Parameter(0), Case.ReadBack) << Case.HostValue;
  }
}

TEST_F(TProgramsModule, InvalidParameterIndexesGetNeutralAnswers) {
  Host.Clear();
  // The module declares parameters 0 and 1, so 2 is the first index past the end and -1 lies
  // before the start. Each attempt is reported once and changes nothing.
  Instance->SetParameter(2, 0.5f);
  Instance->SetParameter(-1, 0.5f);
  EXPECT_EQ(Reports(FrameworkTest::ParameterSizeFailed).size(), 2u);
  EXPECT_TRUE(Reports(FrameworkTest::ParameterChanged).empty());
  EXPECT_EQ(Instance->Parameter(2), 0.0f);
  EXPECT_EQ(Instance->ParameterName(2), "undefined");
  EXPECT_EQ(Instance->ParameterLabel(-1), "undefined");
  EXPECT_EQ(Instance->ParameterDisplay(7), "undefined");
  // An unknown parameter counts as automatable, unlike parameter 1, which is declared otherwise
  // and answers 0.
  EXPECT_EQ(Dispatch(effCanBeAutomated, 9), 1);
  char Text[] = "3";
  EXPECT_EQ(Dispatch(effString2Parameter, 2, 0, Text), 0);
  TVstParameterPropertyRecord Properties{};
  EXPECT_EQ(Dispatch(effGetParameterProperties, 5, 0, &Properties), 0);
  EXPECT_EQ(Dispatch(effGetParamName, 0, 0, nullptr), 0);
}

TEST_F(TProgramsModule, TextsNameLabelAndShowTheValue) {
  Instance->SetParameter(0, 0.25f);
  EXPECT_EQ(Instance->ParameterName(0), "Level");
  EXPECT_EQ(Instance->ParameterLabel(0), "dB");
  // The display uses the module's range: 0.25 of 10 is 2.5.
  EXPECT_EQ(Instance->ParameterDisplay(0), "2.5");
  EXPECT_EQ(Instance->ParameterDisplay(1), "Narrow");
  Instance->SetParameter(1, 1.0f);
  EXPECT_EQ(Instance->ParameterDisplay(1), "Wide");
  EXPECT_EQ(Instance->ParameterName(1), "Mode Select");
  Command(FrameworkTest::SetTruncateStrings, 1.0f);
  EXPECT_EQ(Instance->ParameterName(0), "Level");
  // The short form keeps eight characters, so "Mode Select" loses its last three while "Level"
  // fits whole.
  EXPECT_EQ(Instance->ParameterName(1), "Mode Sel");
}

TEST_F(TProgramsModule, TypedTextWithoutAParserStillResendsTheValue) {
  Instance->SetParameter(0, 0.4f);
  Host.Clear();
  char Text[] = "7";
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, Text), 0);  // no parser declared
  ASSERT_EQ(Host.Count(audioMasterAutomate), 1u);
  // The typed 7 is not taken over. The host is sent the unchanged value in its own range, 0.4 and
  // not 4.
  EXPECT_FLOAT_EQ(Host.Requests(audioMasterAutomate)[0].Opt, 0.4f);
  EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, Text), 0);
  EXPECT_EQ(Host.Count(audioMasterAutomate), 1u);  // "Mode" cannot be automated
  EXPECT_EQ(Dispatch(effCanBeAutomated, 1), 0);
  EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, nullptr), 0);
}

TEST_F(TProgramsModule, PropertiesAreReportedOnlyWhenDeclared) {
  TVstParameterPropertyRecord Properties;
  // Every byte gets a known pattern, so an intact Flags field shows that the module did not write
  // there when it answered 0.
  std::memset(&Properties, 0x5A, sizeof(Properties));
  EXPECT_EQ(Dispatch(effGetParameterProperties, 0, 0, &Properties), 0);
  EXPECT_EQ(Properties.Flags, 0x5A5A5A5A);
}

TEST_F(TProgramsModule, VendorExtensionShowsNormalisedValuesAndTheRange) {
  char Text[kTextBufferSize] = {};
  // For this request Index names the question, Value the parameter and Opt the value to show. The
  // text has the host's 0.25 and the unit, where ParameterDisplay would give 2.5.
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 0, Text, 0.25f), 0xBEEF);
  EXPECT_STREQ(Text, "0.25dB");
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 1, Text, 0.75f), 0xBEEF);
  EXPECT_STREQ(Text, "Narrow");  // the display callback shows the stored value
  // Both entries start at -1, so the 0 and the 1 expected below must have been written by the
  // module.
  float Range[2] = {-1.0f, -1.0f};
  EXPECT_EQ(Dispatch(effVendorSpecific, static_cast<int32_t>(0xDEADBEF0u), 1, Range), 0xBEEF);
  EXPECT_EQ(Range[0], 0.0f);
  EXPECT_EQ(Range[1], 1.0f);
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 2, Text, 0.5f), 0);
  EXPECT_EQ(Dispatch(effVendorSpecific, effGetParamDisplay, 0, nullptr, 0.5f), 0);
  // The constant is unsigned, so in a 64-bit build it widens to a positive number; going through
  // int32_t would make it negative.
  EXPECT_EQ(Instance->CanDo("hasCockosExtensions"), static_cast<intptr_t>(0xBEEF0000u));
}

TEST_F(TProgramsModule, LoadChecksCompareTheUniqueID) {
  TVstPatchChunkInfo Info{};
  Info.PluginUniqueID = Instance->Effect()->uniqueID;
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, &Info), 1);
  // Flipping one bit is enough to make the ID differ from the module's own.
  Info.PluginUniqueID ^= 1;
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, &Info), -1);
  // The callback runs for a matching and for a differing ID alike. It is counted before the
  // request with a null record.
  EXPECT_EQ(Reports(FrameworkTest::BeginLoadBank).size(), 2u);
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, nullptr), 0);
  // Info still carries the changed ID, so -1 is the right answer here too.
  EXPECT_EQ(Dispatch(effBeginLoadProgram, 0, 0, &Info), -1);  // no callback needed for the answer
  EXPECT_EQ(Dispatch(effBeginSetProgram), 0);
  EXPECT_EQ(Dispatch(effEndSetProgram), 0);
}

TEST_F(TProgramsModule, OfflineRequestsWrapTheHostsRecords) {
  TVstOfflineTaskRecord Tasks[2] = {};
  EXPECT_EQ(Dispatch(effOfflinePrepare, 0, 2, Tasks), 1);
  for (const auto& Task : Tasks) {
    EXPECT_STREQ(Task.ProgressText, "prepared");
    // The module asked for -5 frames, and the record the host owns ends up with -1.
    EXPECT_EQ(Task.MaxFramesToWrite, -1.0);
  }
  ASSERT_EQ(Reports(FrameworkTest::OfflinePrepared).size(), 1u);
  EXPECT_EQ(Reports(FrameworkTest::OfflinePrepared)[0].Number, 2.0f);
  EXPECT_EQ(Dispatch(effOfflineRun, 0, 2, Tasks), 1);
  EXPECT_EQ(Reports(FrameworkTest::OfflineRan)[0].Number, 2.0f);
  // An empty request without records is still answered with 1, and the callback runs with a count
  // of zero.
  EXPECT_EQ(Dispatch(effOfflineRun, 0, 0, nullptr), 1);
  EXPECT_EQ(Reports(FrameworkTest::OfflineRan)[1].Number, 0.0f);
}

}  // namespace
