// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's module: turns "Phase", "Suppress Ringing" and "Low
// End" into an FIR designed in the frequency domain, of a length that follows
// the sample rate, and runs the audio through the low-latency convolver.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/SorvantaPhaseFilter.h"
#include "platform/Qor_Lock.h"
#include "vst/Qor_VSTModule.h"

class TFmSorvantaPhase;

class TSorvantaPhaseModule : public TVSTModule {
 public:
  TSorvantaPhaseModule();
  ~TSorvantaPhaseModule() override;

  void DeclarationClasses(std::vector<std::string>& names) const override;

  // Degrees. Reads the angle the loaded kernel realises; a new value takes
  // effect at the next audio block.
  float Phase() const { return FCurrentPhase.load(); }
  void SetPhase(float Value);
  bool SuppressHighFrequencyRinging() const { return FSuppressRinging.load(); }
  void SetSuppressHighFrequencyRinging(bool Value);
  // "Low End" set to "Extended": a kernel four times as long.
  bool ExtendedLowEnd() const { return FExtendedLowEnd.load(); }
  void SetExtendedLowEnd(bool Value);

 protected:
  virtual void PhaseChanged();
  virtual void SuppressHighFrequencyRingingChanged();
  virtual void ExtendedLowEndChanged();
  void SampleRateChanged() override;
  // Brings the dial to the angle set from a thread other than the editor's.
  void UpdateEditor() override;

 private:
  void VSTModuleCreate(TObject* Sender);
  void VSTModuleDestroy(TObject* Sender);
  void VSTModuleOpen(TObject* Sender);
  void VSTModuleClose(TObject* Sender);
  void VSTModuleProcessMono(float** Inputs, float** Outputs, int32_t SampleFrames);
  void VSTModuleProcessStereo(float** Inputs, float** Outputs, int32_t SampleFrames);
  void ParameterPhaseChange(TObject* Sender, int32_t Index, float& Value);
  void ParameterPhaseText(TObject* Sender, int32_t Index, const std::string& Text, float& Value);
  void ParameterSuppressRingingChange(TObject* Sender, int32_t Index, float& Value);
  void ParameterSuppressRingingDisplay(TObject* Sender, int32_t Index, std::string& PreDefined);
  void ParameterLowEndChange(TObject* Sender, int32_t Index, float& Value);
  void ParameterLowEndDisplay(TObject* Sender, int32_t Index, std::string& PreDefined);
  // The open editor's form; only on the editor's thread.
  TFmSorvantaPhase* PhaseDial() const;

  // Builds both filters for the sample rate unless they are built for it already.
  void ConfigureFilters();
  void ReportDelay();
  // At a block's start: the filter of the Low End setting, its kernel up to date.
  TSorvantaPhaseFilter& PrepareBlock();
  bool KernelUpdatePending() const;
  void CalculateFilterKernel();

  // Written by the parameter thread, read by the audio thread at a block's start.
  std::atomic<bool> FSuppressRinging = false;
  std::atomic<bool> FExtendedLowEnd = false;
  // The one lock on the audio path: the two process entries exclude each
  // other (a host may call them from different threads); setters never wait on it.
  std::unique_ptr<TCriticalSection> FCriticalSection;
  std::atomic<float> FCurrentPhase = 0.0f;
  std::atomic<float> FDesiredPhase = 0.0f;
  std::atomic<bool> FUpdateKernelNecessary = false;
  // The standard kernel length the filters are built for; 0 until open.
  std::atomic<int32_t> FStandardKernelLength = 0;
  // Both settings' filters for the rate, so that a switch allocates nothing:
  // [0] standard, [1] extended. Replaced under the lock.
  std::unique_ptr<TSorvantaPhaseFilter> FFilters[2];
  // The filter the audio runs through; only under the lock.
  TSorvantaPhaseFilter* FActiveFilter = nullptr;
};
