// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Qor_Common.h"

namespace {

// What a host is told for steps the declaration does not report.
constexpr float kDefaultStepFloat = 0.01f;
constexpr float kDefaultSmallStepFloat = 0.002f;
constexpr float kDefaultLargeStepFloat = 0.05f;
constexpr int32_t kDefaultStepInteger = 1;
constexpr int32_t kDefaultLargeStepInteger = 2;

// Infinity ends at 1 and negative infinity at 0, so the result always lies between 0 and 1.
float ClampNormalised(double Value) {
  if (!(Value >= 0.0)) return 0.0f;  // also NaN
  return Value > 1.0 ? 1.0f : static_cast<float>(Value);
}

// Copies text into a fixed record field and fills the rest with zeros; the
// field always keeps a terminating zero.
template <std::size_t Size>
void CopyToField(char (&Field)[Size], const std::string& Text) {
  const std::string_view Cut = Utf8Prefix(Text, Size - 1);
  std::memset(Field, 0, Size);
  std::memcpy(Field, Cut.data(), Cut.size());
}

}  // namespace

TCustomVstParameterProperty::TCustomVstParameterProperty(TCustomVstParameterProperties& Collection,
                                                         int32_t Position)
    : FCollection(Collection), FDisplayName("Parameter " + std::to_string(Position + 1)) {
  // Starting as the shortened name marks the label as not chosen, so SetDisplayName will let it
  // follow the first real name.
  FShortLabel = std::string(Utf8Prefix(FDisplayName, kStoredParameterShortLabelLimit));
}

int32_t TCustomVstParameterProperty::Index() const { return FCollection.IndexOf(*this); }

// The module is reached through the collection and its owner; the parameter keeps no pointer of
// its own.
TObject* TCustomVstParameterProperty::VSTModule() const { return FCollection.Owner().VSTModule(); }

void TCustomVstParameterProperty::Assign(const TCustomVstParameterProperty& Source) {
  SetCanBeAutomated(Source.FCanBeAutomated);
  SetCC(Source.FCC);
  SetCurve(Source.FCurve);
  // Has to come after SetCurve, which may overwrite the factor with a ratio taken from this
  // parameter's old range.
  SetCurveFactor(Source.FCurveFactor);
  SetFlags(Source.FFlags);
  // Copies the smoother's memory as well, so smoothing continues from the source's last value
  // instead of jumping.
  std::copy(std::begin(Source.FSmoothStates), std::end(Source.FSmoothStates), FSmoothStates);
  SetLargeStepFloat(Source.FLargeStepFloat);
  SetLargeStepInteger(Source.FLargeStepInteger);
  SetMax(Source.FMax);
  SetMaxInteger(Source.FMaxInteger);
  SetMin(Source.FMin);
  SetMinInteger(Source.FMinInteger);
  SetReportVST2Properties(Source.FReportVST2Properties);
  SetShortLabel(Source.FShortLabel);
  SetSmallStepFloat(Source.FSmallStepFloat);
  SetSmoothingFactor(Source.FSmoothingFactor);
  SetStepFloat(Source.FStepFloat);
  SetStepInteger(Source.FStepInteger);
  SetUnits(Source.FUnits);
  SetDisplayName(Source.FDisplayName);
}

// Curve constants that make a curve meaningless (a factor of 0, a frequency
// scale starting at 0) give non-finite results; such a curve maps linearly,
// which is also the limit of the logarithmic and exponential curves as c -> 0.
double TCustomVstParameterProperty::Shape(double Normalised) const {
  const double Factor = FCurveFactor;
  double Shaped = Normalised;
  switch (FCurve) {
    case TCurveType::ctLinear:
      break;
    case TCurveType::ctLogarithmic:
      // FInvCurveFactor is 1 / Factor, which makes the curve run from 0 at 0 to 1 at 1. With
      // factor 3, an input of 0.5 gives (2 - 1) / 3, about 0.333.
      Shaped = (std::exp(Normalised * std::log(Factor + 1.0)) - 1.0) * static_cast<double>(FInvCurveFactor);
      break;
    case TCurveType::ctExponential:
      // The mirror image of the logarithmic case: with factor 3, an input of 0.333 gives log2(2) /
      // log2(4) = 0.5.
      Shaped = std::log2(Factor * Normalised + 1.0) / std::log2(Factor + 1.0);
      break;
    case TCurveType::ctFrequencyScale: {
      // Taken from the current range at each call and independent of the curve factor. For 20 to
      // 20000 the ratio is 1000, and 0.5 maps to about 0.0306 of the range, or 632.
      const double Ratio = static_cast<double>(FMax) / FMin;
      Shaped = (std::pow(Ratio + 1.0, Normalised) - 1.0) / Ratio;
      break;
    }
  }
  return std::isfinite(Shaped) ? Shaped : Normalised;
}

// The exact inverse of Shape, so that a value the host sets reads back the same.
double TCustomVstParameterProperty::Unshape(double Proportion) const {
  const double Factor = FCurveFactor;
  double Normalised = Proportion;
  switch (FCurve) {
    case TCurveType::ctLinear:
      break;
    case TCurveType::ctLogarithmic:
      Normalised = std::log2(Factor * Proportion + 1.0) / std::log2(Factor + 1.0);
      break;
    case TCurveType::ctExponential:
      Normalised = (std::pow(Factor + 1.0, Proportion) - 1.0) / Factor;
      break;
    case TCurveType::ctFrequencyScale: {
      const double Ratio = static_cast<double>(FMax) / FMin;
      Normalised = std::log(Ratio * Proportion + 1.0) / std::log(Ratio + 1.0);
      break;
    }
  }
  // Falls back under the same kind of test as Shape, so a curve that maps linearly one way does so
  // on the way back.
  return std::isfinite(Normalised) ? Normalised : Proportion;
}

float TCustomVstParameterProperty::VSTParameter2Parameter(float Value) {
  // Clamping first keeps out-of-range host values from leaving the range between FMin and FMax
  // before smoothing.
  const double Shaped = Shape(ClampNormalised(Value));
  const double Real = FMin + (static_cast<double>(FMax) - FMin) * Shaped;
  // Each call moves the smoother on by one step, so calling this merely to look at a value changes
  // later results.
  return Smooth(static_cast<float>(Real));
}

float TCustomVstParameterProperty::Parameter2VSTParameter(float Value) const {
  // The range is taken in double precision. When minimum and maximum are equal the division gives
  // infinity or NaN, which ClampNormalised turns into 1 or 0.
  const auto Proportion = static_cast<float>((static_cast<double>(Value) - FMin) / (static_cast<double>(FMax) - FMin));
  return ClampNormalised(Unshape(Proportion));
}

float TCustomVstParameterProperty::Smooth(float Value) {
  const double Previous = FSmoothStates[0].Load();
  // A one-pole low-pass: with factor 0.9 and a state of 0, repeated inputs of 1 give 0.1, then
  // 0.19. With factor 0 the input passes straight through.
  const auto Smoothed = static_cast<float>(Value + (Previous - Value) * FSmoothingFactor);
  FSmoothStates[0].Store(Smoothed);
  return Smoothed;
}

void TCustomVstParameterProperty::GetVstProperties(TVstParameterPropertyRecord& Properties) const {
  CopyToField(Properties.Label, FDisplayName);
  CopyToField(Properties.ShortLabel, FShortLabel);
  // The flags go out unchanged, and the blocks below use the same flags to choose between declared
  // values and fixed ones.
  Properties.Flags = static_cast<int32_t>(FFlags);
  std::memset(Properties.Future, 0, sizeof(Properties.Future));

  const bool IntegerRange = HasFlag(ppfParameterUsesIntegerMinMax);
  Properties.MinInteger = IntegerRange ? FMinInteger : 0;
  Properties.MaxInteger = IntegerRange ? FMaxInteger : 0;

  const bool IntegerSteps = HasFlag(ppfParameterUsesIntStep);
  // Without the flag the host gets the usual steps of 1 and 2, whatever the declaration stored.
  Properties.StepInteger = IntegerSteps ? FStepInteger : kDefaultStepInteger;
  Properties.LargeStepInteger = IntegerSteps ? FLargeStepInteger : kDefaultLargeStepInteger;

  const bool FloatSteps = HasFlag(ppfParameterUsesFloatStep);
  Properties.StepFloat = FloatSteps ? Parameter2VSTParameter(FStepFloat) : kDefaultStepFloat;
  Properties.SmallStepFloat = FloatSteps ? Parameter2VSTParameter(FSmallStepFloat) : kDefaultSmallStepFloat;
  Properties.LargeStepFloat = FloatSteps ? Parameter2VSTParameter(FLargeStepFloat) : kDefaultLargeStepFloat;

  Properties.DisplayIndex = static_cast<int16_t>(HasFlag(ppfParameterSupportsDisplayIndex) ? Index() : 0);

  if (HasFlag(ppfParameterSupportsDisplayCategory)) {
    CopyToField(Properties.CategoryLabel, FCategory);
    // Counted from 1; 0 means no category or one that the collection does not know.
    const int32_t Position = CategoryIndex();
    Properties.Category = static_cast<int16_t>(Position);
    auto* Categories = FCollection.Owner().ParameterCategories();
    // Guards the lookup below: position 0 has no entry, and a module may have no category
    // collection at all.
    const bool Known = Categories && Position >= 1 && Position <= Categories->Count();
    Properties.NumParametersInCategory =
        static_cast<int16_t>(Known ? (*Categories)[Position - 1].ParametersInCategory() : 0);
  }
}

void TCustomVstParameterProperty::SetDisplayName(const std::string& Value) {
  // Cut before comparing, so setting the same overlong name again changes nothing.
  const std::string Name(Utf8Prefix(Value, kStoredParameterNameLimit));
  if (Name == FDisplayName) return;
  // A short label nobody set follows the name; a chosen one stays.
  const bool ShortLabelFollows =
      FShortLabel.empty() || FShortLabel == Utf8Prefix(FDisplayName, kStoredParameterShortLabelLimit);
  FDisplayName = Name;
  // The test above had to be made against the old name, before it was replaced. SetShortLabel then
  // cuts the new name to the label's own limit.
  if (ShortLabelFollows) SetShortLabel(Name);
}

void TCustomVstParameterProperty::SetShortLabel(const std::string& Value) {
  if (Value == FShortLabel) return;
  FShortLabel = Value;
  // Cuts the label just stored, so the full text is held only for a moment.
  ShortLabelChanged();
}

void TCustomVstParameterProperty::ShortLabelChanged() {
  FShortLabel = std::string(Utf8Prefix(FShortLabel, kStoredParameterShortLabelLimit));
}

void TCustomVstParameterProperty::SetUnits(const std::string& Value) {
  if (Value == FUnits) return;
  FUnits = Value;
  UnitsChanged();
}

void TCustomVstParameterProperty::SetCategory(const std::string& Value) {
  auto* Categories = FCollection.Owner().ParameterCategories();
  if (!Categories) return;
  // The old category gives up its count before the name changes. Setting the same category again
  // takes one off and adds one, which leaves the count as it was.
  Categories->CountParameter(FCategory, -1);
  if (Value.empty()) {
    FCategory.clear();
    return;
  }
  FCategory = Value;
  // Cuts the name before it is counted, so the count is looked up under the name the parameter
  // really stores.
  CategoryChanged();
  Categories->CountParameter(FCategory, +1);
}

void TCustomVstParameterProperty::CategoryChanged() {
  FCategory = std::string(Utf8Prefix(FCategory, kStoredParameterCategoryLimit));
}

int32_t TCustomVstParameterProperty::CategoryIndex() const {
  auto* Categories = FCollection.Owner().ParameterCategories();
  if (!Categories || FCategory.empty()) return 0;
  // The collection counts from 0 and answers -1 for an unknown name; adding 1 turns that into 0
  // for none.
  return Categories->CategoryIndex(FCategory) + 1;
}

void TCustomVstParameterProperty::SetCategoryIndex(int32_t Value) {
  auto* Categories = FCollection.Owner().ParameterCategories();
  // Takes the numbering of CategoryIndex, from 1; 0 or a number past the end removes the parameter
  // from its category.
  if (Categories && Value >= 1 && Value <= Categories->Count())
    SetCategory((*Categories)[Value - 1].DisplayName());
  else
    SetCategory(std::string());
}

void TCustomVstParameterProperty::SetMin(float Value) {
  if (Value == FMin) return;
  FMin = Value;
  MinimumChanged();
}

void TCustomVstParameterProperty::SetMax(float Value) {
  if (Value == FMax) return;
  FMax = Value;
  MaximumChanged();
}

void TCustomVstParameterProperty::SetCurve(TCurveType Value) {
  if (Value == FCurve) return;
  FCurve = Value;
  // Uses the range as it stands at this moment, so 20 to 20000 gives a factor of 1000. Set the
  // range before the curve, and a factor of your own after it.
  if (FCurve == TCurveType::ctLogarithmic && FMin != 0.0f) SetCurveFactor(FMax / FMin);
}

void TCustomVstParameterProperty::SetCurveFactor(float Value) {
  if (Value == FCurveFactor) return;
  FCurveFactor = Value;
  // Keeps FInvCurveFactor in step. Shape multiplies by the inverse while Unshape works with the
  // factor itself, so a stale inverse would break the round trip.
  CurveFactorChanged();
}

void TCustomVstParameterProperty::CurveFactorChanged() { CalculateInverseCurveFactor(); }

// A factor of 0 gives infinity here, which Shape catches through its test for finite results.
void TCustomVstParameterProperty::CalculateInverseCurveFactor() { FInvCurveFactor = 1.0f / FCurveFactor; }

// A factor outside [0, 1) would make the smoother unstable or frozen; it
// falls back to no smoothing rather than failing the caller.
void TCustomVstParameterProperty::SetSmoothingFactor(float Value) {
  FSmoothingFactor = (Value >= 0.0f && Value < 1.0f) ? Value : 0.0f;
}

TCustomVstParameterProperty& TCustomVstParameterProperties::Add() { return Insert(Count()); }

TCustomVstParameterProperty& TCustomVstParameterProperties::Insert(int32_t Index) {
  auto& Item = InsertAt(Index, [this](int32_t Position) {
    return std::make_unique<TCustomVstParameterProperty>(*this, Position);
  });
  // Reported once the item is in place, so the owner sees the new count and a complete collection.
  FOwner.ParameterCountChanged(Count());
  return Item;
}

void TCustomVstParameterProperties::Delete(int32_t Index) {
  if (!ValidIndex(Index)) return;
  (*this)[Index].SetCategory(std::string());
  // Its category was cleared first, which lowers that category's count while the parameter still
  // exists.
  EraseAt(Index);
  FOwner.ParameterCountChanged(Count());
}

TCustomVstParameterCategory::TCustomVstParameterCategory(std::string DisplayName) {
  // Goes through the setter so that the length limit holds for the first name too.
  SetDisplayName(DisplayName);
}

void TCustomVstParameterCategory::SetDisplayName(const std::string& Value) {
  FDisplayName = std::string(Utf8Prefix(Value, kStoredCategoryNameLimit));
}

TCustomVstParameterCategory& TCustomVstParameterCategories::Add() { return Insert(Count()); }

TCustomVstParameterCategory& TCustomVstParameterCategories::Insert(int32_t Index) {
  return InsertAt(Index, [](int32_t Position) {
    // Positions count from 0 and names from 1, so the entry at position 0 starts as "Category 1".
    return std::make_unique<TCustomVstParameterCategory>("Category " + std::to_string(Position + 1));
  });
}

void TCustomVstParameterCategories::Delete(int32_t Index) {
  if (!ValidIndex(Index)) return;
  // A copy of the name, used to find the parameters that belong to this category.
  const std::string Name = (*this)[Index].DisplayName();
  for (int32_t Parameter = 0; Parameter < FParameters.Count(); ++Parameter)
    if (FParameters[Parameter].Category() == Name) FParameters[Parameter].SetCategory(std::string());
  // Last, because clearing a parameter's category still looks this entry up by name to lower its
  // count.
  EraseAt(Index);
}

int32_t TCustomVstParameterCategories::CategoryIndex(const std::string& Name) const {
  for (std::size_t Position = 0; Position < FItems.size(); ++Position)
    if (FItems[Position]->DisplayName() == Name) return static_cast<int32_t>(Position);
  // When two categories share a name the first one is found, and it receives the counts.
  return -1;
}

void TCustomVstParameterCategories::CheckParametersInUse() {
  // Recounts from the parameters themselves, replacing the running totals that CountParameter
  // keeps. The cost grows with categories times parameters.
  for (auto& Category : FItems) {
    Category->FParametersInCategory = 0;
    for (int32_t Parameter = 0; Parameter < FParameters.Count(); ++Parameter)
      if (FParameters[Parameter].Category() == Category->DisplayName()) ++Category->FParametersInCategory;
  }
}

void TCustomVstParameterCategories::CountParameter(const std::string& Name, int32_t Change) {
  // A parameter without a category passes an empty name, which has nothing to count.
  if (Name.empty()) return;
  const int32_t Position = CategoryIndex(Name);
  if (Position >= 0) {
    auto& Category = *FItems[static_cast<std::size_t>(Position)];
    // Never falls below 0, even when more parameters leave than were counted.
    Category.FParametersInCategory = std::max(0, Category.FParametersInCategory + Change);
  } else if (Change > 0) {
    // An unknown name creates its category when a parameter joins; when one leaves, nothing
    // happens.
    Add().SetDisplayName(Name);
    // Add puts the new entry at the end, so back() is the one just named.
    FItems.back()->FParametersInCategory = Change;
  }
}
