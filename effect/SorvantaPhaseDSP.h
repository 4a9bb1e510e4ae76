// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's module: turns "Phase" and "Suppress Ringing" into a
// 2048-tap FIR designed in the frequency domain and runs the audio through
// the low-latency convolver.
#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/Qor_DspConvolution.h"
#include "dsp/Qor_DspFft.h"
#include "platform/Qor_Lock.h"
#include "common/Qor_MemoryUtils.h"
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

 protected:
  virtual void PhaseChanged();
  virtual void SuppressHighFrequencyRingingChanged();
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
  // The open editor's form; only on the editor's thread.
  TFmSorvantaPhase* PhaseDial() const;

  void CreateConvolution();
  bool KernelUpdatePending() const;
  void CalculateFilterKernel();

  // Written by the parameter thread, read by the audio thread at a block's start.
  std::atomic<bool> FSuppressRinging = false;
  // The one lock on the audio path: the two process entries exclude each
  // other (a host may call them from different threads); setters never wait on it.
  std::unique_ptr<TCriticalSection> FCriticalSection;
  int32_t FIRSize = 0;
  std::atomic<float> FCurrentPhase = 0.0f;
  std::atomic<float> FDesiredPhase = 0.0f;
  std::atomic<bool> FUpdateKernelNecessary = false;
  TAlignedArray<float> FImpulseResponse;
  TAlignedArray<std::complex<float>> FFilterFreq;
  std::unique_ptr<TRealFft32> FFft;
  std::unique_ptr<TLowLatencyConvolution32> FConvolution;
  // The same convolver, typed, when it serves two channels; the stereo handler runs only then.
  TLowLatencyConvolutionStereo32* FStereoConvolution = nullptr;
};
