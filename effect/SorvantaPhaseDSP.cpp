// SPDX-License-Identifier: GPL-3.0-or-later
#include "effect/SorvantaPhaseDSP.h"
#include "gui/SorvantaPhaseGUI.h"
#include "gui/SorvantaPhaseLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

namespace {

constexpr int32_t kPhaseParameter = 0;
constexpr int32_t kSuppressRingingParameter = 1;
constexpr int32_t kLowEndParameter = 2;
constexpr float kInitialPhase = 45.0f;
constexpr float kSwitchThreshold = 0.5f;
constexpr int32_t kMonoChannels = 1;
constexpr int32_t kStereoChannels = 2;

// A parameter of two values that shows its own texts for them.
TDeclaredItem SwitchParameter(const std::string& DisplayName, const std::string& ShortLabel, const std::string& OnChange,
                              const std::string& OnDisplay) {
  return TDeclaredItem{{
      {"CurveFactor", 1.0},
      {"DisplayName", DisplayName},
      {"Flags", TIdentifierSet{{"ppfParameterIsSwitch", "ppfParameterUsesIntegerMinMax",
                                "ppfParameterSupportsDisplayIndex"}}},
      {"LargeStepFloat", 1.0},
      {"LargeStepInteger", int64_t{1}},
      {"Max", 1.0},
      {"MaxInteger", int64_t{1}},
      {"OnCustomParameterDisplay", TMethodName{OnDisplay}},
      {"OnParameterChange", TMethodName{OnChange}},
      {"ReportVST2Properties", true},
      {"ShortLabel", ShortLabel},
      {"SmallStepFloat", 1.0},
      {"StepFloat", 1.0},
      {"VSTModule", std::string("SorvantaPhaseModule")},
  }};
}

// The module's declaration: the declared properties that differ from the
// framework's defaults, applied in this order through the ordinary setters.
const TDeclarationRegistrar kDeclaration(TDeclaration{
    .ClassName = "TSorvantaPhaseModule",
    .RootName = "SorvantaPhaseModule",
    .Properties =
        {
            {"Flags", TIdentifierSet{{"effFlagsHasEditor", "effFlagsCanReplacing"}}},
            {"Version", std::string("1.0")},
            {"EffectName", std::string("Rotaphon")},
            {"ProductName", std::string("Qor Effect Examples")},
            {"VendorName", std::string("Qor Audio Project")},
            {"PlugCategory", TIdentifier{"vpcEffect"}},
            {"SampleRate", 44100.0},
            {"IORatio", 1.0},
            {"UniqueID", std::string("Phas")},
            {"ParameterProperties",
             TDeclaredCollection{{
                 TDeclaredItem{{
                     {"CurveFactor", 1.0},
                     {"DisplayName", std::string("Phase")},
                     {"Flags", TIdentifierSet{{"ppfParameterUsesFloatStep", "ppfParameterSupportsDisplayIndex"}}},
                     {"LargeStepFloat", 2.0},
                     {"Max", 360.0},
                     {"MaxInteger", int64_t{360}},
                     {"OnParameterChange", TMethodName{"ParameterPhaseChange"}},
                     {"OnStringToParameter", TMethodName{"ParameterPhaseText"}},
                     {"ReportVST2Properties", true},
                     {"ShortLabel", std::string("Phase")},
                     {"SmallStepFloat", 0.5},
                     {"StepFloat", 1.0},
                     {"Units", std::string("\xC2\xB0")},
                     {"UseDefaultString2ParameterHandler", true},
                     {"VSTModule", std::string("SorvantaPhaseModule")},
                 }},
                 SwitchParameter("Suppress Ringing", "No Ring", "ParameterSuppressRingingChange",
                                 "ParameterSuppressRingingDisplay"),
                 SwitchParameter("Low End", "Low End", "ParameterLowEndChange", "ParameterLowEndDisplay"),
             }}},
            {"Programs",
             TDeclaredCollection{{
                 TDeclaredItem{{{"DisplayName", std::string("A")}}},
                 TDeclaredItem{{{"DisplayName", std::string("B")}}},
                 TDeclaredItem{{{"DisplayName", std::string("C")}}},
                 TDeclaredItem{{{"DisplayName", std::string("D")}}},
                 TDeclaredItem{{{"DisplayName", std::string("E")}}},
                 TDeclaredItem{{{"DisplayName", std::string("F")}}},
             }}},
            {"OnCreate", TMethodName{"VSTModuleCreate"}},
            {"OnDestroy", TMethodName{"VSTModuleDestroy"}},
            {"OnOpen", TMethodName{"VSTModuleOpen"}},
            {"OnClose", TMethodName{"VSTModuleClose"}},
            {"OnProcess", TMethodName{"VSTModuleProcessStereo"}},
            {"OnProcess32Replacing", TMethodName{"VSTModuleProcessStereo"}},
        },
});

// Copies Count samples in ascending order (so Source may equal Destination);
// a NaN or an infinity becomes +0, everything else passes bit for bit. One
// infinity in the convolver's history would turn a whole kernel's length of
// output into NaN, and NaN in a host's mix poisons every filter after us.
void CopyAndClearNonFinite(const float* Source, float* Destination, int32_t Count) {
  constexpr uint32_t kExponentBits = 0x7F800000u;
  for (int32_t Index = 0; Index < Count; ++Index) {
    const auto Bits = std::bit_cast<uint32_t>(Source[Index]);
    const bool IsNonFinite = (Bits & kExponentBits) == kExponentBits;
    Destination[Index] = IsNonFinite ? 0.0f : Source[Index];
  }
}

}  // namespace

TSorvantaPhaseModule::TSorvantaPhaseModule() {
  using TModule = TSorvantaPhaseModule;
  PublishMethod("VSTModuleCreate", TNotifyEvent(this, &TModule::VSTModuleCreate));
  PublishMethod("VSTModuleDestroy", TNotifyEvent(this, &TModule::VSTModuleDestroy));
  PublishMethod("VSTModuleOpen", TNotifyEvent(this, &TModule::VSTModuleOpen));
  PublishMethod("VSTModuleClose", TNotifyEvent(this, &TModule::VSTModuleClose));
  PublishMethod("VSTModuleProcessMono", TProcessAudioEvent(this, &TModule::VSTModuleProcessMono));
  PublishMethod("VSTModuleProcessStereo", TProcessAudioEvent(this, &TModule::VSTModuleProcessStereo));
  PublishMethod("ParameterPhaseChange", TParameterChangeEvent(this, &TModule::ParameterPhaseChange));
  PublishMethod("ParameterPhaseText", TString2ParameterEvent(this, &TModule::ParameterPhaseText));
  PublishMethod("ParameterSuppressRingingChange",
                TParameterChangeEvent(this, &TModule::ParameterSuppressRingingChange));
  PublishMethod("ParameterSuppressRingingDisplay",
                TCustomParameterDisplayEvent(this, &TModule::ParameterSuppressRingingDisplay));
  PublishMethod("ParameterLowEndChange", TParameterChangeEvent(this, &TModule::ParameterLowEndChange));
  PublishMethod("ParameterLowEndDisplay", TCustomParameterDisplayEvent(this, &TModule::ParameterLowEndDisplay));
}

TSorvantaPhaseModule::~TSorvantaPhaseModule() = default;

void TSorvantaPhaseModule::DeclarationClasses(std::vector<std::string>& names) const {
  TVSTModule::DeclarationClasses(names);
  names.emplace_back("TSorvantaPhaseModule");
}

void TSorvantaPhaseModule::SetPhase(float Value) {
  // A NaN or an infinity would fill the kernel with NaN (and a NaN, never
  // equal to itself, would redesign it every block): such a value is ignored.
  if (!std::isfinite(Value) || Value == FDesiredPhase.load()) return;
  FDesiredPhase.store(Value);
  PhaseChanged();
}

void TSorvantaPhaseModule::SetSuppressHighFrequencyRinging(bool Value) {
  if (Value == FSuppressRinging.load()) return;
  FSuppressRinging.store(Value);
  SuppressHighFrequencyRingingChanged();
}

void TSorvantaPhaseModule::SetExtendedLowEnd(bool Value) {
  if (Value == FExtendedLowEnd.load()) return;
  FExtendedLowEnd.store(Value);
  ExtendedLowEndChanged();
}

void TSorvantaPhaseModule::PhaseChanged() { FUpdateKernelNecessary.store(true); }

void TSorvantaPhaseModule::SuppressHighFrequencyRingingChanged() { FUpdateKernelNecessary.store(true); }

// The next block runs through the other filter; the host hears of the new
// delay now, from the thread that switched, so that it holds before that block.
void TSorvantaPhaseModule::ExtendedLowEndChanged() {
  FUpdateKernelNecessary.store(true);
  ReportDelay();
}

// Hosts set the rate while suspended, where they expect configuration: the
// filters for the new length are built here, never on the audio path.
void TSorvantaPhaseModule::SampleRateChanged() {
  TVSTModule::SampleRateChanged();
  if (FStandardKernelLength.load() != 0) ConfigureFilters();
}

// Lifecycle

void TSorvantaPhaseModule::VSTModuleCreate(TObject*) { FCriticalSection = std::make_unique<TCriticalSection>(); }

void TSorvantaPhaseModule::VSTModuleDestroy(TObject*) { FCriticalSection.reset(); }

void TSorvantaPhaseModule::ConfigureFilters() {
  const int32_t Length = SorvantaPhaseKernelLength(SampleRate(), false);
  if (FStandardKernelLength.load() == Length) return;
  const int32_t Channels = numInputs();
  if (Channels != kMonoChannels && Channels != kStereoChannels) return;
  std::unique_ptr<TSorvantaPhaseFilter> Built[] = {
      std::make_unique<TSorvantaPhaseFilter>(Length, Channels),
      std::make_unique<TSorvantaPhaseFilter>(SorvantaPhaseKernelLength(SampleRate(), true), Channels)};
  {
    // A host that changes the rate while processing waits here for one block at most.
    std::lock_guard Guard(*FCriticalSection);
    std::swap(FFilters, Built);
    FActiveFilter = nullptr;
    FStandardKernelLength.store(Length);
  }
  ReportDelay();
}

void TSorvantaPhaseModule::ReportDelay() {
  const int32_t Standard = FStandardKernelLength.load();
  if (Standard == 0) return;
  const int32_t Length = FExtendedLowEnd.load() ? SorvantaPhaseKernelLength(SampleRate(), true) : Standard;
  SetInitialDelay(SorvantaPhaseDelay(Length));
}

void TSorvantaPhaseModule::VSTModuleOpen(TObject*) {
  // Built afresh: a second open starts from silence.
  FStandardKernelLength.store(0);
  ConfigureFilters();
  SetEditorFormClass(&CreateEditorForm<TFmSorvantaPhase>);

  SetParameterAutomated(kPhaseParameter, kInitialPhase);
  SetParameterAutomated(kSuppressRingingParameter, 0.0f);
  SetParameterAutomated(kLowEndParameter, 0.0f);
  for (int32_t Program = 1; Program < Programs().Count(); ++Program) Programs()[Program].CopyParameters(0);

  FSuppressRinging.store(false);
  FExtendedLowEnd.store(false);
  ReportDelay();
  FUpdateKernelNecessary.store(true);
  if (FFilters[0]) {
    FActiveFilter = FFilters[0].get();
    CalculateFilterKernel();
  }

  // The declaration names the stereo handler; the channel count decides.
  TProcessAudioEvent Handler;
  if (FFilters[0] && numInputs() == kMonoChannels)
    Handler = TProcessAudioEvent(this, &TSorvantaPhaseModule::VSTModuleProcessMono);
  else if (FFilters[0])
    Handler = TProcessAudioEvent(this, &TSorvantaPhaseModule::VSTModuleProcessStereo);
  SetOnProcess(Handler);
  SetOnProcess32Replacing(OnProcess());
}

void TSorvantaPhaseModule::VSTModuleClose(TObject*) {
  FActiveFilter = nullptr;
  for (auto& Filter : FFilters) Filter.reset();
  FStandardKernelLength.store(0);
}

// Audio

bool TSorvantaPhaseModule::KernelUpdatePending() const {
  return FUpdateKernelNecessary.load() || FDesiredPhase.load() != FCurrentPhase.load();
}

// A switch of the Low End runs on from silence, as after a rate change: the
// other filter has not heard the signal. A click, like any reload of the kernel.
TSorvantaPhaseFilter& TSorvantaPhaseModule::PrepareBlock() {
  TSorvantaPhaseFilter* Wanted = FFilters[FExtendedLowEnd.load() ? 1 : 0].get();
  if (Wanted != FActiveFilter) {
    Wanted->ClearHistory();
    FActiveFilter = Wanted;
    FUpdateKernelNecessary.store(true);
  }
  if (KernelUpdatePending()) CalculateFilterKernel();
  return *FActiveFilter;
}

void TSorvantaPhaseModule::VSTModuleProcessMono(float** Inputs, float** Outputs, int32_t SampleFrames) {
  if (SampleFrames <= 0) return;
  std::lock_guard Guard(*FCriticalSection);
  CopyAndClearNonFinite(Inputs[0], Outputs[0], SampleFrames);
  PrepareBlock().ProcessMono(Outputs[0], SampleFrames);
}

void TSorvantaPhaseModule::VSTModuleProcessStereo(float** Inputs, float** Outputs, int32_t SampleFrames) {
  if (SampleFrames <= 0) return;
  std::lock_guard Guard(*FCriticalSection);
  CopyAndClearNonFinite(Inputs[0], Outputs[0], SampleFrames);
  CopyAndClearNonFinite(Inputs[1], Outputs[1], SampleFrames);
  PrepareBlock().ProcessStereo(Outputs[0], Outputs[1], SampleFrames);
}

void TSorvantaPhaseModule::CalculateFilterKernel() {
  if (!FActiveFilter) return;
  // Cleared before the values are read: a change arriving during the design is seen next block.
  FUpdateKernelNecessary.store(false);
  const float Degrees = FDesiredPhase.load();
  FCurrentPhase.store(Degrees);
  FActiveFilter->Design(Degrees, FSuppressRinging.load());
}

// Parameter callbacks

// Hosts commonly automate from their audio thread, while their GUI thread may
// close the editor at the same moment: only the editor's own thread touches
// the form, any other leaves the dial to the next idle.
void TSorvantaPhaseModule::ParameterPhaseChange(TObject*, int32_t, float& Value) {
  if (IsEditorThread()) {
    if (TFmSorvantaPhase* Dial = PhaseDial()) {
      Dial->UpdatePhaseDial();
      // The dial keeps the angle in [0, 360) and has already written its own
      // value back (360 comes back as 0): that, not the host's, is what the
      // program keeps and the kernel realises.
      Value = Dial->PhasePosition();
    }
  } else {
    EditorPostUpdate();
  }
  SetPhase(Value);
}

// A typed angle outside a turn wraps as the dial turns (-30 is 330, 400 is
// 40), so that what plays is what the host reads back; 360 itself stays.
void TSorvantaPhaseModule::ParameterPhaseText(TObject*, int32_t, const std::string&, float& Value) {
  if (Value < 0.0f || Value > SorvantaPhaseLayout::FullTurn) Value = SorvantaPhaseLayout::DialAngle(Value);
}

void TSorvantaPhaseModule::UpdateEditor() {
  if (TFmSorvantaPhase* Dial = PhaseDial()) Dial->UpdatePhaseDial();
}

TFmSorvantaPhase* TSorvantaPhaseModule::PhaseDial() const { return dynamic_cast<TFmSorvantaPhase*>(EditorForm()); }

void TSorvantaPhaseModule::ParameterSuppressRingingChange(TObject*, int32_t, float& Value) {
  SetSuppressHighFrequencyRinging(Value > kSwitchThreshold);
}

void TSorvantaPhaseModule::ParameterSuppressRingingDisplay(TObject*, int32_t Index, std::string& PreDefined) {
  PreDefined = Parameter(Index) > kSwitchThreshold ? "On" : "Off";
}

void TSorvantaPhaseModule::ParameterLowEndChange(TObject*, int32_t, float& Value) {
  SetExtendedLowEnd(Value > kSwitchThreshold);
}

void TSorvantaPhaseModule::ParameterLowEndDisplay(TObject*, int32_t Index, std::string& PreDefined) {
  PreDefined = Parameter(Index) > kSwitchThreshold ? "Extended" : "Standard";
}
