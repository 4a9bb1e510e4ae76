// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter declarations: range, curve, smoothing, texts and host flags of
// each parameter, and the categories that group them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Qor_Classes.h"
#include "common/Qor_OwnedItems.h"
#include "vst/Qor_SharedFloat.h"

enum class TCurveType : int32_t { ctLinear = 0, ctLogarithmic = 1, ctExponential = 2, ctFrequencyScale = 3 };

enum TVstParameterPropertiesFlag : int32_t {
  ppfParameterIsSwitch = 0,
  ppfParameterUsesIntegerMinMax = 1,
  ppfParameterUsesFloatStep = 2,
  ppfParameterUsesIntStep = 3,
  ppfParameterSupportsDisplayIndex = 4,
  ppfParameterSupportsDisplayCategory = 5,
  ppfParameterCanRamp = 6,
};

// A set of TVstParameterPropertiesFlag members: bit n for member n.
using TVstParameterPropertiesFlags = uint32_t;
constexpr TVstParameterPropertiesFlags ParameterFlagBit(TVstParameterPropertiesFlag flag) { return 1u << flag; }

// Our own limits on the texts a declaration stores, in bytes (the
// interface's lengths are in Qor_VSTEffect.h).
constexpr std::size_t kStoredParameterNameLimit = 64;
constexpr std::size_t kStoredParameterShortLabelLimit = 7;
constexpr std::size_t kStoredParameterCategoryLimit = 23;
constexpr std::size_t kStoredCategoryNameLimit = 24;

// The VST 2.4 parameter-properties record (effGetParameterProperties).
struct TVstParameterPropertyRecord {
  float StepFloat;
  float SmallStepFloat;
  float LargeStepFloat;
  char Label[64];
  int32_t Flags;
  int32_t MinInteger;
  int32_t MaxInteger;
  int32_t StepInteger;
  int32_t LargeStepInteger;
  char ShortLabel[8];
  int16_t DisplayIndex;
  int16_t Category;
  int16_t NumParametersInCategory;
  int16_t Reserved;
  char CategoryLabel[24];
  char Future[16];
};
static_assert(sizeof(TVstParameterPropertyRecord) == 152);
static_assert(offsetof(TVstParameterPropertyRecord, Label) == 12 && offsetof(TVstParameterPropertyRecord, Flags) == 76);
static_assert(offsetof(TVstParameterPropertyRecord, ShortLabel) == 96);
static_assert(offsetof(TVstParameterPropertyRecord, DisplayIndex) == 104);
static_assert(offsetof(TVstParameterPropertyRecord, CategoryLabel) == 112);

using TParameterChangeEvent = TDelegate<void(TObject* Sender, int32_t Index, float& Value)>;
using TCustomParameterLabelEvent = TDelegate<void(TObject* Sender, int32_t Index, std::string& PreDefined)>;
using TCustomParameterDisplayEvent = TDelegate<void(TObject* Sender, int32_t Index, std::string& PreDefined)>;
using TString2ParameterEvent =
    TDelegate<void(TObject* Sender, int32_t Index, const std::string& ParameterString, float& Value)>;

class TCustomVstParameterProperties;
class TCustomVstParameterCategories;

// What the parameter collection needs from the module that owns it.
class IVstParameterOwner {
 public:
  // The Sender of every parameter callback.
  virtual TObject* VSTModule() = 0;
  // The module's categories; null when it keeps none.
  virtual TCustomVstParameterCategories* ParameterCategories() = 0;
  // Runs after every declaration created or removed, with the new count.
  virtual void ParameterCountChanged(int32_t Count) = 0;

 protected:
  ~IVstParameterOwner() = default;
};

class TCustomVstParameterProperty {
 public:
  TCustomVstParameterProperty(TCustomVstParameterProperties& Collection, int32_t Position);
  virtual ~TCustomVstParameterProperty() = default;
  TCustomVstParameterProperty(const TCustomVstParameterProperty&) = delete;
  TCustomVstParameterProperty& operator=(const TCustomVstParameterProperty&) = delete;

  // Copies the declaration's settings, not its category, parser choice or callbacks.
  void Assign(const TCustomVstParameterProperty& Source);

  // Position in the collection: the index the host uses.
  int32_t Index() const;
  TObject* VSTModule() const;

  float VSTParameter2Parameter(float Value);
  float Parameter2VSTParameter(float Value) const;
  float Smooth(float Value);
  void GetVstProperties(TVstParameterPropertyRecord& Properties) const;

  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value);
  const std::string& ShortLabel() const { return FShortLabel; }
  void SetShortLabel(const std::string& Value);
  const std::string& Units() const { return FUnits; }
  void SetUnits(const std::string& Value);
  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& Value);
  int32_t CategoryIndex() const;
  void SetCategoryIndex(int32_t Value);

  float Min() const { return FMin; }
  void SetMin(float Value);
  float Max() const { return FMax; }
  void SetMax(float Value);
  TCurveType Curve() const { return FCurve; }
  void SetCurve(TCurveType Value);
  float CurveFactor() const { return FCurveFactor; }
  void SetCurveFactor(float Value);
  float SmoothingFactor() const { return FSmoothingFactor; }
  void SetSmoothingFactor(float Value);

  bool CanBeAutomated() const { return FCanBeAutomated; }
  void SetCanBeAutomated(bool Value) { FCanBeAutomated = Value; }
  int32_t CC() const { return FCC; }
  void SetCC(int32_t Value) { FCC = Value; }
  TVstParameterPropertiesFlags Flags() const { return FFlags; }
  void SetFlags(TVstParameterPropertiesFlags Value) { FFlags = Value; }
  bool HasFlag(TVstParameterPropertiesFlag Flag) const { return (FFlags & ParameterFlagBit(Flag)) != 0; }
  float StepFloat() const { return FStepFloat; }
  void SetStepFloat(float Value) { FStepFloat = Value; }
  float SmallStepFloat() const { return FSmallStepFloat; }
  void SetSmallStepFloat(float Value) { FSmallStepFloat = Value; }
  float LargeStepFloat() const { return FLargeStepFloat; }
  void SetLargeStepFloat(float Value) { FLargeStepFloat = Value; }
  int32_t MinInteger() const { return FMinInteger; }
  void SetMinInteger(int32_t Value) { FMinInteger = Value; }
  int32_t MaxInteger() const { return FMaxInteger; }
  void SetMaxInteger(int32_t Value) { FMaxInteger = Value; }
  int32_t StepInteger() const { return FStepInteger; }
  void SetStepInteger(int32_t Value) { FStepInteger = Value; }
  int32_t LargeStepInteger() const { return FLargeStepInteger; }
  void SetLargeStepInteger(int32_t Value) { FLargeStepInteger = Value; }
  bool ReportVST2Properties() const { return FReportVST2Properties; }
  void SetReportVST2Properties(bool Value) { FReportVST2Properties = Value; }
  bool UseDefaultString2ParameterHandler() const { return FUseDefaultString2ParameterHandler; }
  void SetUseDefaultString2ParameterHandler(bool Value) { FUseDefaultString2ParameterHandler = Value; }

  TParameterChangeEvent OnParameterChange;
  TCustomParameterLabelEvent OnCustomParameterLabel;
  TCustomParameterDisplayEvent OnCustomParameterDisplay;
  TString2ParameterEvent OnStringToParameter;

 protected:
  virtual void CalculateInverseCurveFactor();
  virtual void CurveFactorChanged();
  virtual void MaximumChanged() {}
  virtual void MinimumChanged() {}
  virtual void ShortLabelChanged();
  virtual void CategoryChanged();
  virtual void UnitsChanged() {}

 private:
  friend class TCustomVstParameterCategories;
  double Shape(double Normalised) const;
  double Unshape(double Proportion) const;

  TCustomVstParameterProperties& FCollection;
  bool FCanBeAutomated = true;
  int32_t FCC = -1;
  TCurveType FCurve = TCurveType::ctLinear;
  float FCurveFactor = 1.0f;
  float FInvCurveFactor = 1.0f;
  std::string FCategory;
  std::string FDisplayName;
  TVstParameterPropertiesFlags FFlags = 0;
  float FLargeStepFloat = 2.0f;
  int32_t FLargeStepInteger = 10;
  float FMax = 1.0f;
  int32_t FMaxInteger = 100;
  float FMin = 0.0f;
  int32_t FMinInteger = 0;
  bool FReportVST2Properties = false;
  std::string FShortLabel;
  float FSmallStepFloat = 0.5f;
  float FSmoothingFactor = 0.0f;
  // Written by whichever thread sets the parameter. The first is the one-pole
  // smoother's memory; the second is unused but kept and copied, so that a
  // second smoothing stage has its state where declarations expect it.
  TSharedFloat FSmoothStates[2];
  float FStepFloat = 1.0f;
  int32_t FStepInteger = 1;
  std::string FUnits;
  bool FUseDefaultString2ParameterHandler = false;
};

class TCustomVstParameterProperties : public TOwnedItems<TCustomVstParameterProperty> {
 public:
  explicit TCustomVstParameterProperties(IVstParameterOwner& Owner) : FOwner(Owner) {}

  TCustomVstParameterProperty& Add();
  TCustomVstParameterProperty& Insert(int32_t Index);
  void Delete(int32_t Index);
  IVstParameterOwner& Owner() const { return FOwner; }

 private:
  IVstParameterOwner& FOwner;
};

class TCustomVstParameterCategory {
 public:
  explicit TCustomVstParameterCategory(std::string DisplayName);
  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value);
  int32_t ParametersInCategory() const { return FParametersInCategory; }

 private:
  friend class TCustomVstParameterCategories;
  std::string FDisplayName;
  int32_t FParametersInCategory = 0;
};

class TCustomVstParameterCategories : public TOwnedItems<TCustomVstParameterCategory> {
 public:
  explicit TCustomVstParameterCategories(TCustomVstParameterProperties& Parameters) : FParameters(Parameters) {}

  TCustomVstParameterCategory& Add();
  TCustomVstParameterCategory& Insert(int32_t Index);
  // Clears the category of every declaration that names it, then removes it.
  void Delete(int32_t Index);
  bool CategoryExists(const std::string& Name) const { return CategoryIndex(Name) >= 0; }
  // 0-based position of the first category of that exact name, -1 if none.
  int32_t CategoryIndex(const std::string& Name) const;
  // Recounts how many declarations name each category.
  void CheckParametersInUse();

 private:
  friend class TCustomVstParameterProperty;
  void CountParameter(const std::string& Name, int32_t Change);

  TCustomVstParameterProperties& FParameters;
};
