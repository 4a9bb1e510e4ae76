// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vst/Qor_VSTParameters.h"

namespace {

// Parameter declarations and their categories are tested without a module: the fixture itself
// plays the owner that both collections call back. It reports the number of parameters, offers a
// plain object as the module and can withhold the categories. A parameter converts between the
// host's 0 to 1 scale and its real range, and fills the property record for the host. Category
// changes made on a parameter adjust the usage counts in the category collection.
class TParameterFixture : public ::testing::Test, public IVstParameterOwner {
 protected:
  TObject* VSTModule() override { return &FModule; }
  // Null stands for an owner without categories; the flag lets a test switch to that state.
  TCustomVstParameterCategories* ParameterCategories() override { return WithCategories ? &Categories : nullptr; }
  void ParameterCountChanged(int32_t Count) override { ReportedCount = Count; }

  TObject FModule;
  bool WithCategories = true;
  int32_t ReportedCount = 0;
  // Must be declared before Categories, whose constructor takes a reference to it; members are
  // built in this order and destroyed in reverse.
  TCustomVstParameterProperties Parameters{*this};
  TCustomVstParameterCategories Categories{Parameters};
};

TEST_F(TParameterFixture, NewDeclarationHasTheDocumentedDefaults) {
  auto& Parameter = Parameters.Add();
  Parameters.Add();
  EXPECT_EQ(ReportedCount, 2);
  // Default names count from 1, while indexes count from 0.
  EXPECT_EQ(Parameter.DisplayName(), "Parameter 1");
  EXPECT_EQ(Parameters[1].DisplayName(), "Parameter 2");
  EXPECT_EQ(Parameter.Min(), 0.0f);
  EXPECT_EQ(Parameter.Max(), 1.0f);
  EXPECT_EQ(Parameter.Curve(), TCurveType::ctLinear);
  EXPECT_EQ(Parameter.StepFloat(), 1.0f);
  EXPECT_EQ(Parameter.SmallStepFloat(), 0.5f);
  EXPECT_EQ(Parameter.LargeStepFloat(), 2.0f);
  EXPECT_EQ(Parameter.MinInteger(), 0);
  EXPECT_EQ(Parameter.MaxInteger(), 100);
  EXPECT_EQ(Parameter.StepInteger(), 1);
  EXPECT_EQ(Parameter.LargeStepInteger(), 10);
  EXPECT_TRUE(Parameter.CanBeAutomated());
  EXPECT_EQ(Parameter.CC(), -1);
  EXPECT_EQ(Parameter.VSTModule(), &FModule);
  Parameters.Delete(0);
  EXPECT_EQ(ReportedCount, 1);
  // The former second declaration moved up, so its index is now 0.
  EXPECT_EQ(Parameters[0].Index(), 0);
}

TEST_F(TParameterFixture, NamesKeepTheirLimitsAndTheShortLabelFollowsUntilChosen) {
  auto& Parameter = Parameters.Add();
  // The short label is the first 7 bytes of "Parameter 1". It keeps following the display name
  // until SetShortLabel is called, and from then on stays as chosen.
  EXPECT_EQ(Parameter.ShortLabel(), "Paramet");
  Parameter.SetDisplayName(std::string(70, 'x'));
  EXPECT_EQ(Parameter.DisplayName(), std::string(64, 'x'));
  EXPECT_EQ(Parameter.ShortLabel(), std::string(7, 'x'));
  Parameter.SetDisplayName("Suppress Ringing");
  EXPECT_EQ(Parameter.ShortLabel(), "Suppres");
  Parameter.SetDisplayName("Phase");
  EXPECT_EQ(Parameter.ShortLabel(), "Phase");
  Parameter.SetShortLabel("Angle of it");
  EXPECT_EQ(Parameter.ShortLabel(), "Angle o");
  Parameter.SetDisplayName("Rotation");
  EXPECT_EQ(Parameter.ShortLabel(), "Angle o");
  Parameter.SetUnits(std::string(40, 'u'));  // units have no limit of their own
  EXPECT_EQ(Parameter.Units().size(), 40u);
  // 63 letters and a two-byte UTF-8 character make 65 bytes. A cut at 64 would leave half a
  // character, so the whole character is dropped and 63 bytes remain.
  Parameter.SetDisplayName(std::string(63, 'a') + "\xC2\xB0");
  EXPECT_EQ(Parameter.DisplayName(), std::string(63, 'a'));
}

TEST_F(TParameterFixture, NormalisedValuesAreClampedAndNaNIsZero) {
  auto& Parameter = Parameters.Add();
  Parameter.SetMin(-10.0f);
  Parameter.SetMax(10.0f);
  EXPECT_EQ(Parameter.VSTParameter2Parameter(-0.5f), -10.0f);
  EXPECT_EQ(Parameter.VSTParameter2Parameter(1.5f), 10.0f);
  // NaN counts as 0 on the host's scale, which is the minimum of the range, here -10, and not a
  // real value of 0.
  EXPECT_EQ(Parameter.VSTParameter2Parameter(std::numeric_limits<float>::quiet_NaN()), -10.0f);
  EXPECT_EQ(Parameter.VSTParameter2Parameter(std::numeric_limits<float>::infinity()), 10.0f);
  EXPECT_EQ(Parameter.Parameter2VSTParameter(20.0f), 1.0f);
  EXPECT_EQ(Parameter.Parameter2VSTParameter(-20.0f), 0.0f);
  EXPECT_EQ(Parameter.Parameter2VSTParameter(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

struct TCurveCase {
  TCurveType Curve;
  float CurveFactor;
  float Min, Max;
  float Normalised;
  double ExpectedReal;
};

TEST_F(TParameterFixture, CurvesMapBothWays) {
  // With factor c and host value n, the logarithmic curve gives ((1 + c)^n - 1) / c: for c = 9 and
  // n = 0.5 that is (sqrt(10) - 1) / 9. The exponential one is its inverse, log(1 + c * n) / log(1
  // + c), so c = 1 gives log2(1.5). The frequency scale takes c from max / min = 1000 and ends at
  // about 632 here. Its last case has a minimum of 0, so no ratio exists and it maps linearly.
  const TCurveCase Cases[] = {
      {TCurveType::ctLinear, 1.0f, 0.0f, 360.0f, 0.125f, 45.0},
      {TCurveType::ctLogarithmic, 1.0f, 0.0f, 1.0f, 0.5f, std::sqrt(2.0) - 1.0},
      {TCurveType::ctExponential, 1.0f, 0.0f, 1.0f, 0.5f, std::log2(1.5)},
      {TCurveType::ctLogarithmic, 9.0f, 0.0f, 1.0f, 0.5f, (std::sqrt(10.0) - 1.0) / 9.0},
      {TCurveType::ctFrequencyScale, 1.0f, 20.0f, 20000.0f, 0.5f, 20.0 + 19980.0 * (std::sqrt(1001.0) - 1.0) / 1000.0},
      // Factors that make a curve meaningless map linearly.
      {TCurveType::ctLogarithmic, 0.0f, 0.0f, 1.0f, 0.25f, 0.25},
      {TCurveType::ctExponential, 0.0f, 0.0f, 1.0f, 0.25f, 0.25},
      {TCurveType::ctFrequencyScale, 1.0f, 0.0f, 100.0f, 0.25f, 25.0},
  };
  for (const auto& Case : Cases) {
    auto& Parameter = Parameters.Add();
    Parameter.SetMin(Case.Min);
    Parameter.SetMax(Case.Max);
    Parameter.SetCurve(Case.Curve);
    // Set after the curve, because choosing the logarithmic curve derives a factor from the range
    // and would overwrite an earlier one.
    Parameter.SetCurveFactor(Case.CurveFactor);
    const float Real = Parameter.VSTParameter2Parameter(Case.Normalised);
    // The tolerance grows with the result: about 0.06 near 632, but 1e-4 for values up to 1.
    EXPECT_NEAR(Real, Case.ExpectedReal, 1e-4 * std::max(1.0, std::fabs(Case.ExpectedReal)))
        << static_cast<int>(Case.Curve) << " c=" << Case.CurveFactor;
    EXPECT_NEAR(Parameter.Parameter2VSTParameter(Real), Case.Normalised, 1e-5)
        << static_cast<int>(Case.Curve) << " c=" << Case.CurveFactor;
  }
}

TEST_F(TParameterFixture, LogarithmicCurveTakesItsFactorFromTheRange) {
  auto& Parameter = Parameters.Add();
  Parameter.SetMin(20.0f);
  Parameter.SetMax(20000.0f);
  Parameter.SetCurve(TCurveType::ctLogarithmic);
  // The factor is max / min, 20000 / 20 = 1000, so the range has to be set before the curve.
  EXPECT_FLOAT_EQ(Parameter.CurveFactor(), 1000.0f);

  auto& FromZero = Parameters.Add();
  FromZero.SetMax(5.0f);
  FromZero.SetCurve(TCurveType::ctLogarithmic);
  // A minimum of 0 allows no ratio, and the default factor of 1 stays.
  EXPECT_EQ(FromZero.CurveFactor(), 1.0f);
}

TEST_F(TParameterFixture, SmoothingMovesAFractionOfTheWayAndRejectsBadFactors) {
  auto& Parameter = Parameters.Add();
  Parameter.SetSmoothingFactor(0.5f);
  EXPECT_FLOAT_EQ(Parameter.VSTParameter2Parameter(1.0f), 0.5f);
  // The parameter remembers its last smoothed value, so the same input gives a new result: halfway
  // from 0 to 1 is 0.5, and halfway from there is 0.75. Reading a value this way therefore changes
  // state.
  EXPECT_FLOAT_EQ(Parameter.VSTParameter2Parameter(1.0f), 0.75f);

  for (float Bad : {-0.1f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // A valid factor is restored before each bad one, so that the 0 seen afterwards comes from the
    // rejection and not from the previous round. Valid factors run from 0 up to but not including
    // 1.
    Parameter.SetSmoothingFactor(0.5f);
    Parameter.SetSmoothingFactor(Bad);
    EXPECT_EQ(Parameter.SmoothingFactor(), 0.0f) << Bad;
  }
  // With factor 0 the input comes through directly, whatever the smoothed value was before.
  EXPECT_FLOAT_EQ(Parameter.VSTParameter2Parameter(0.2f), 0.2f);
}

TEST_F(TParameterFixture, AssignCopiesSettingsButNotCategoryOrCallbacks) {
  auto& Source = Parameters.Add();
  Source.SetDisplayName("Gain");
  Source.SetShortLabel("G");
  Source.SetUnits("dB");
  Source.SetMin(-12.0f);
  Source.SetMax(12.0f);
  Source.SetFlags(ParameterFlagBit(ppfParameterCanRamp));
  Source.SetCategory("Level");
  Source.SetUseDefaultString2ParameterHandler(true);
  auto& Target = Parameters.Add();
  Target.Assign(Source);
  EXPECT_EQ(Target.DisplayName(), "Gain");
  EXPECT_EQ(Target.ShortLabel(), "G");
  EXPECT_EQ(Target.Units(), "dB");
  EXPECT_EQ(Target.Min(), -12.0f);
  EXPECT_EQ(Target.Max(), 12.0f);
  EXPECT_EQ(Target.Flags(), ParameterFlagBit(ppfParameterCanRamp));
  // The category and the choice of the default text handler stay with the source; the target keeps
  // its own initial state for both.
  EXPECT_EQ(Target.Category(), "");
  EXPECT_FALSE(Target.UseDefaultString2ParameterHandler());
}

TEST_F(TParameterFixture, CategoriesCountTheirParameters) {
  auto& First = Parameters.Add();
  auto& Second = Parameters.Add();
  First.SetCategory("Filter");
  Second.SetCategory("Filter");
  ASSERT_EQ(Categories.Count(), 1);
  EXPECT_EQ(Categories[0].ParametersInCategory(), 2);
  // A parameter's category index counts from 1 and keeps 0 for "none", whereas the collection
  // itself is indexed from 0.
  EXPECT_EQ(First.CategoryIndex(), 1);

  // An unknown name adds a category, cut here to 23 characters. "Filter" loses one user but
  // remains in the collection.
  Second.SetCategory(std::string(30, 'c'));
  EXPECT_EQ(Second.Category(), std::string(23, 'c'));
  EXPECT_EQ(Categories.Count(), 2);
  EXPECT_EQ(Categories[0].ParametersInCategory(), 1);
  EXPECT_EQ(Second.CategoryIndex(), 2);

  Second.SetCategoryIndex(1);
  EXPECT_EQ(Second.Category(), "Filter");
  EXPECT_EQ(Categories[0].ParametersInCategory(), 2);
  // An index beyond the last category removes the parameter from its category, and the count drops
  // with it.
  Second.SetCategoryIndex(7);
  EXPECT_EQ(Second.Category(), "");
  EXPECT_EQ(Categories[0].ParametersInCategory(), 1);

  EXPECT_TRUE(Categories.CategoryExists("Filter"));
  EXPECT_FALSE(Categories.CategoryExists("filter"));
  // The collection's own lookup answers -1 for an unknown name, unlike the parameter's index,
  // where 0 means none.
  EXPECT_EQ(Categories.CategoryIndex("nothing"), -1);

  // Deleting a category also clears it from the parameters that used it, so no parameter keeps a
  // name that is gone.
  Categories.Delete(0);
  EXPECT_EQ(First.Category(), "");
  EXPECT_EQ(First.CategoryIndex(), 0);
  EXPECT_EQ(Categories.Count(), 1);
}

TEST_F(TParameterFixture, CheckParametersInUseRecounts) {
  auto& Category = Categories.Add();
  EXPECT_EQ(Category.DisplayName(), "Category 1");
  Category.SetDisplayName(std::string(30, 'n'));
  // A category's own name may have 24 characters, one more than the 23 kept when a parameter sets
  // its category.
  EXPECT_EQ(Category.DisplayName().size(), 24u);
  Category.SetDisplayName("Tone");
  Parameters.Add().SetCategory("Tone");
  Parameters.Add().SetCategory("Tone");
  EXPECT_EQ(Category.ParametersInCategory(), 2);
  // Counting starts afresh, so a recount of correct numbers still gives 2 and not 4.
  Categories.CheckParametersInUse();
  EXPECT_EQ(Category.ParametersInCategory(), 2);
  Parameters.Delete(0);
  Categories.CheckParametersInUse();
  EXPECT_EQ(Category.ParametersInCategory(), 1);
}

TEST_F(TParameterFixture, WithoutACategoriesCollectionTheCategoryIsIgnored) {
  WithCategories = false;
  auto& Parameter = Parameters.Add();
  Parameter.SetCategory("Filter");
  EXPECT_EQ(Parameter.Category(), "");
  EXPECT_EQ(Parameter.CategoryIndex(), 0);
}

TEST_F(TParameterFixture, PropertiesRecordReportsOnlyFlaggedFields) {
  auto& Phase = Parameters.Add();
  Phase.SetDisplayName("Phase");
  Phase.SetMax(360.0f);
  Phase.SetMaxInteger(360);
  Phase.SetFlags(ParameterFlagBit(ppfParameterUsesFloatStep) | ParameterFlagBit(ppfParameterSupportsDisplayIndex));
  auto& Grouped = Parameters.Add();
  Grouped.SetDisplayName(std::string(64, 'g'));
  Grouped.SetFlags(ParameterFlagBit(ppfParameterSupportsDisplayCategory) | ParameterFlagBit(ppfParameterUsesIntStep));
  Grouped.SetStepInteger(3);
  Grouped.SetCategory("Group");

  TVstParameterPropertyRecord Record;
  // A fill pattern instead of zeros tells fields that were written with 0 from fields that were
  // left alone.
  std::memset(&Record, 0xAB, sizeof(Record));
  Phase.GetVstProperties(Record);
  // The two flag bits set above, 4 + 16.
  EXPECT_EQ(Record.Flags, 20);
  EXPECT_STREQ(Record.Label, "Phase");
  EXPECT_STREQ(Record.ShortLabel, "Phase");
  // Float steps are reported on the host's scale, so each is divided by the range of 360.
  EXPECT_FLOAT_EQ(Record.StepFloat, 1.0f / 360.0f);
  EXPECT_FLOAT_EQ(Record.SmallStepFloat, 0.5f / 360.0f);
  EXPECT_FLOAT_EQ(Record.LargeStepFloat, 2.0f / 360.0f);
  EXPECT_EQ(Record.MinInteger, 0);
  // The declared 360 is withheld because the flag for integer limits is not set. The large step
  // likewise reads 2 and not the declaration's default of 10, as the integer step flag is missing.
  EXPECT_EQ(Record.MaxInteger, 0);
  EXPECT_EQ(Record.StepInteger, 1);
  EXPECT_EQ(Record.LargeStepInteger, 2);
  EXPECT_EQ(Record.DisplayIndex, 0);
  EXPECT_EQ(static_cast<uint8_t>(Record.CategoryLabel[0]), 0xAB);  // not written without its flag

  // The record is reused without a new fill, so what this call leaves alone still holds the first
  // parameter's data.
  Grouped.GetVstProperties(Record);
  EXPECT_EQ(std::strlen(Record.Label), 63u);  // the field keeps its terminating zero
  EXPECT_EQ(Record.StepInteger, 3);
  // Without the float step flag a fixed 0.01 is reported; the declared step of 1 over a range of 1
  // would have given 1.
  EXPECT_FLOAT_EQ(Record.StepFloat, 0.01f);
  EXPECT_EQ(Record.DisplayIndex, 0);
  EXPECT_STREQ(Record.CategoryLabel, "Group");
  EXPECT_EQ(Record.Category, 1);
  EXPECT_EQ(Record.NumParametersInCategory, 1);
}

}  // namespace
