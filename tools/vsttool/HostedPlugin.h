// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in as an offline host runs it: instances opened at a sample rate and
// block size with the command line's parameter settings, resumed, processing
// blocks through whichever process entry the plug-in offers.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/vsttool/ParameterOptions.h"
#include "host/Qor_PluginInstance.h"

class HostedPlugin {
 public:
  // Raises QorHost::PluginError, or std::invalid_argument for a bad setting.
  // Report, when given, learns what each setting left its parameter showing.
  HostedPlugin(const std::string& Path, int Instances, float SampleRate, int32_t BlockSize,
               std::span<const ParameterSetting> Settings, std::ostream* Report);
  // Stops, suspends and closes every instance.
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  int32_t Inputs() const { return Effect(0).numInputs; }
  int32_t Outputs() const { return Effect(0).numOutputs; }
  // The delay the plug-in reports once it has been set up.
  int32_t Delay() const { return Effect(0).initialDelay; }
  // Samples it keeps sounding after its input ends (0 when it reports none).
  int32_t Tail();
  std::string Name();
  // What the plug-in shows for every parameter: "Phase = 90°, Suppress Ringing = Off".
  std::string ParameterSummary();

  // A parameter by index or name; raises std::invalid_argument.
  int32_t ParameterIndex(const std::string& Parameter);
  std::string ParameterName(int32_t Index);
  // Its value as the plug-in shows it, with the unit: "90°".
  std::string ParameterText(int32_t Index);
  // Without the unit: "90".
  std::string ParameterDisplay(int32_t Index);
  std::optional<QorHost::VstParameterProperties> ParameterProperties(int32_t Index);
  // The normalised value, set on every instance.
  void SetParameter(int32_t Index, float Value);
  float Parameter(int32_t Index);
  // Applies settings to every instance as the constructor does, reporting nothing.
  void ApplySettings(std::span<const ParameterSetting> Settings);

  // Suspends and resumes every instance, as a host does between two passes.
  void Restart();

  // One block of Frames samples through an instance; Outputs are replaced.
  void Process(int Instance, float** Inputs, float** Outputs, int32_t Frames);

 private:
  QorHost::AEffect& Effect(int Instance) const { return *FInstances[static_cast<std::size_t>(Instance)]->Effect(); }

  QorHost::PluginLibrary FLibrary;
  QorHost::RecordingHost FHost;
  std::vector<std::unique_ptr<QorHost::PluginInstance>> FInstances;
};
