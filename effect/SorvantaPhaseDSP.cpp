// SPDX-License-Identifier: GPL-3.0-or-later
#include "effect/SorvantaPhaseDSP.h"
#include "gui/SorvantaPhaseGUI.h"
#include "gui/SorvantaPhaseLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

constexpr int32_t kKernelLength = 2048;
// The design multiplies by pi/180 rounded to single precision (0.01745329238474369).
constexpr float kDegreesToRadians = static_cast<float>(std::numbers::pi / 180.0);
constexpr int32_t kPhaseParameter = 0;
constexpr int32_t kSuppressRingingParameter = 1;
constexpr float kInitialPhase = 45.0f;
constexpr float kSwitchThreshold = 0.5f;
constexpr int32_t kMonoChannels = 1;
constexpr int32_t kStereoChannels = 2;

// The module's declaration: the declared properties that differ from the
// framework's defaults, applied in this order through the ordinary setters.
const TDeclarationRegistrar kDeclaration(TDeclaration{
    .ClassName = "TSorvantaPhaseModule",
    .RootName = "SorvantaPhaseModule",
    .Properties =
        {
            {"Flags", TIdentifierSet{{"effFlagsHasEditor", "effFlagsCanReplacing"}}},
            {"Version", std::string(SORVANTA_PHASE_VERSION)},
            {"VersionMajor", int64_t{SORVANTA_PHASE_VERSION_MAJOR}},
            {"VersionMinor", int64_t{SORVANTA_PHASE_VERSION_MINOR}},
            {"VersionRelease", int64_t{SORVANTA_PHASE_VERSION_RELEASE}},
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
                 TDeclaredItem{{
                     {"CurveFactor", 1.0},
                     {"DisplayName", std::string("Suppress Ringing")},
                     {"Flags", TIdentifierSet{{"ppfParameterIsSwitch", "ppfParameterUsesIntegerMinMax",
                                               "ppfParameterSupportsDisplayIndex"}}},
                     {"LargeStepFloat", 1.0},
                     {"LargeStepInteger", int64_t{1}},
                     {"Max", 1.0},
                     {"MaxInteger", int64_t{1}},
                     {"OnCustomParameterDisplay", TMethodName{"ParameterSuppressRingingDisplay"}},
                     {"OnParameterChange", TMethodName{"ParameterSuppressRingingChange"}},
                     {"ReportVST2Properties", true},
                     {"ShortLabel", std::string("No Ring")},
                     {"SmallStepFloat", 1.0},
                     {"StepFloat", 1.0},
                     {"VSTModule", std::string("SorvantaPhaseModule")},
                 }},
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

// Symmetric Blackman window, w(i) = 0.34 - 0.5 x + 0.16 x^2 with x = cos(2 pi i / (n - 1)).
// A unit phasor turned by a fixed step replaces one cosine per sample.
void ApplyBlackmanWindow(float* Buffer, int32_t Count) {
  constexpr double kConstant = 0.34, kLinear = 0.5, kSquare = 0.16;
  const double Step = 2.0 * std::numbers::pi / (Count - 1);
  const double StepCos = std::cos(Step), StepSin = std::sin(Step);
  double Real = 1.0, Imaginary = 0.0;
  for (int32_t Index = 0; Index < Count; ++Index) {
    const double Weight = kConstant - kLinear * Real + kSquare * Real * Real;
    Buffer[Index] = static_cast<float>(Buffer[Index] * Weight);
    const double Turned = Real * StepCos - Imaginary * StepSin;
    Imaginary = Real * StepSin + Imaginary * StepCos;
    Real = Turned;
  }
}

// The FFT order for a transform length: the rounded base-2 logarithm.
uint8_t FftOrder(int32_t Length) { return static_cast<uint8_t>(std::lround(std::log2(Length))); }

std::complex<float> UnitPhasor(double Angle) {
  return {static_cast<float>(std::cos(Angle)), static_cast<float>(std::sin(Angle))};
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

void TSorvantaPhaseModule::PhaseChanged() { FUpdateKernelNecessary.store(true); }

void TSorvantaPhaseModule::SuppressHighFrequencyRingingChanged() { FUpdateKernelNecessary.store(true); }

// Lifecycle

void TSorvantaPhaseModule::VSTModuleCreate(TObject*) {
  FCriticalSection = std::make_unique<TCriticalSection>();
  FIRSize = kKernelLength;
}

void TSorvantaPhaseModule::VSTModuleDestroy(TObject*) { FCriticalSection.reset(); }

void TSorvantaPhaseModule::CreateConvolution() {
  FConvolution.reset();
  FStereoConvolution = nullptr;
  if (numInputs() == kMonoChannels) {
    FConvolution = std::make_unique<TLowLatencyConvolution32>();
  } else if (numInputs() == kStereoChannels) {
    auto Stereo = std::make_unique<TLowLatencyConvolutionStereo32>();
    FStereoConvolution = Stereo.get();
    FConvolution = std::move(Stereo);
  }
}

void TSorvantaPhaseModule::VSTModuleOpen(TObject*) {
  CreateConvolution();
  if (FConvolution) SetInitialDelay(FConvolution->Latency() + FIRSize / 2);

  const int32_t FftSize = 2 * FIRSize;
  FFft = std::make_unique<TRealFft32>(FftOrder(FftSize));
  FFilterFreq.Resize(static_cast<std::size_t>(FIRSize) + 1);
  FImpulseResponse.Resize(static_cast<std::size_t>(FftSize));
  FFft->SetAutoScaleType(fsInverseByN);
  FFft->SetDataOrder(doPackedComplex);
  SetEditorFormClass(&CreateEditorForm<TFmSorvantaPhase>);

  SetParameterAutomated(kPhaseParameter, kInitialPhase);
  SetParameterAutomated(kSuppressRingingParameter, 0.0f);
  for (int32_t Program = 1; Program < Programs().Count(); ++Program) Programs()[Program].CopyParameters(0);

  FSuppressRinging.store(false);
  FUpdateKernelNecessary.store(true);
  CalculateFilterKernel();

  // The declaration names the stereo handler; the channel count decides.
  TProcessAudioEvent Handler;
  if (FConvolution && numInputs() == kMonoChannels)
    Handler = TProcessAudioEvent(this, &TSorvantaPhaseModule::VSTModuleProcessMono);
  else if (FStereoConvolution)
    Handler = TProcessAudioEvent(this, &TSorvantaPhaseModule::VSTModuleProcessStereo);
  SetOnProcess(Handler);
  SetOnProcess32Replacing(OnProcess());
}

void TSorvantaPhaseModule::VSTModuleClose(TObject*) {
  FStereoConvolution = nullptr;
  FConvolution.reset();
  FImpulseResponse = TAlignedArray<float>();
  FFilterFreq = TAlignedArray<std::complex<float>>();
  FFft.reset();
}

// Audio

bool TSorvantaPhaseModule::KernelUpdatePending() const {
  return FUpdateKernelNecessary.load() || FDesiredPhase.load() != FCurrentPhase.load();
}

void TSorvantaPhaseModule::VSTModuleProcessMono(float** Inputs, float** Outputs, int32_t SampleFrames) {
  if (SampleFrames <= 0) return;
  std::lock_guard Guard(*FCriticalSection);
  CopyAndClearNonFinite(Inputs[0], Outputs[0], SampleFrames);
  if (KernelUpdatePending()) CalculateFilterKernel();
  FConvolution->ProcessBlock(Outputs[0], Outputs[0], SampleFrames);
}

void TSorvantaPhaseModule::VSTModuleProcessStereo(float** Inputs, float** Outputs, int32_t SampleFrames) {
  if (SampleFrames <= 0) return;
  std::lock_guard Guard(*FCriticalSection);
  CopyAndClearNonFinite(Inputs[0], Outputs[0], SampleFrames);
  CopyAndClearNonFinite(Inputs[1], Outputs[1], SampleFrames);
  if (KernelUpdatePending()) CalculateFilterKernel();
  FStereoConvolution->ProcessBlock(Outputs[0], Outputs[1], SampleFrames);
}

// Unit magnitude and the requested angle in every bin strictly between DC and
// Nyquist, to the time domain, centred on tap N/2, windowed, loaded.
void TSorvantaPhaseModule::CalculateFilterKernel() {
  if (FImpulseResponse.Empty() || FFilterFreq.Empty() || !FFft || !FConvolution) return;
  // Cleared before the values are read: a change arriving during the design is seen next block.
  FUpdateKernelNecessary.store(false);
  const float Degrees = FDesiredPhase.load();
  FCurrentPhase.store(Degrees);
  const bool SuppressRinging = FSuppressRinging.load();

  const int32_t Bins = FIRSize;
  double Angle = static_cast<double>(Degrees) * static_cast<double>(kDegreesToRadians);
  if (Angle > std::numbers::pi) Angle -= 2.0 * std::numbers::pi;

  std::complex<float>* Spectrum = FFilterFreq.Data();
  Spectrum[0] = {1.0f, 0.0f};
  if (SuppressRinging) {
    // The angle falls linearly from the full angle at bin 1 towards 0 at Nyquist.
    double Ramp = 0.0;
    for (int32_t Bin = 1; Bin < Bins; ++Bin) {
      Spectrum[Bin] = UnitPhasor(Angle - Ramp);
      Ramp += Angle / Bins;
    }
  } else {
    std::fill(Spectrum + 1, Spectrum + Bins, UnitPhasor(Angle));
  }
  Spectrum[Bins] = {1.0f, 0.0f};

  float* Response = FImpulseResponse.Data();
  FFft->PerformiFFTCCS(Spectrum, Response);
  // One period with time zero at index 0 and negative times at the end:
  // move times -N/2 .. N/2 - 1 into the first N samples.
  const int32_t Half = FIRSize / 2;
  std::copy(Response, Response + Half, Response + Half);
  std::copy(Response + 3 * Half, Response + 4 * Half, Response);
  ApplyBlackmanWindow(Response, FIRSize);
  FConvolution->LoadImpulseResponse(Response, FIRSize);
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
