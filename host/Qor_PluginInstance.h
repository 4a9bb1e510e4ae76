// SPDX-License-Identifier: GPL-3.0-or-later
// One effect instance made by a plug-in library's entry point, with typed
// helpers for the requests a host makes.
#pragma once

#include <optional>
#include <string>

#include "host/Qor_AudioBuffer.h"
#include "host/Qor_PluginLibrary.h"
#include "host/Qor_RecordingHost.h"

namespace QorHost {

class PluginInstance {
 public:
  // Calls the entry point with the host's callback; raises PluginError when it
  // returns no effect or something that is not an effect record.
  PluginInstance(const PluginLibrary& library, RecordingHost& host);
  // Closes the effect unless that already happened.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  AEffect* Effect() const { return FEffect; }
  RecordingHost& Host() const { return FHost; }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  intptr_t Open() { return Dispatch(effOpen); }
  // Answers the plug-in's close answer; the record must not be used afterwards.
  intptr_t Close();
  // Forgets the effect without closing it, as a host that never closes does.
  void Release() { FClosed = true; }

  // Text requests: the plug-in writes into a zeroed buffer of kTextBufferSize bytes.
  std::string Text(int32_t opcode, int32_t index = 0);
  std::string EffectName() { return Text(effGetEffectName); }
  std::string VendorString() { return Text(effGetVendorString); }
  std::string ProductString() { return Text(effGetProductString); }
  std::string ParameterName(int32_t index) { return Text(effGetParamName, index); }
  std::string ParameterLabel(int32_t index) { return Text(effGetParamLabel, index); }
  std::string ParameterDisplay(int32_t index) { return Text(effGetParamDisplay, index); }
  // The program's name without switching to it; falls back to switching on plug-ins that lack the request.
  std::string ProgramName(int32_t index);
  intptr_t VendorVersion() { return Dispatch(effGetVendorVersion); }
  intptr_t PlugCategory() { return Dispatch(effGetPlugCategory); }
  intptr_t VstVersion() { return Dispatch(effGetVstVersion); }
  intptr_t CanDo(const std::string& text);
  std::optional<VstPinProperties> InputProperties(int32_t index);
  std::optional<VstPinProperties> OutputProperties(int32_t index);

  intptr_t SetSampleRate(float rate) { return Dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  intptr_t SetBlockSize(intptr_t size) { return Dispatch(effSetBlockSize, 0, size); }
  intptr_t MainsChanged(bool on) { return Dispatch(effMainsChanged, 0, on ? 1 : 0); }

  // Parameters by index (normalised values) and by name.
  float Parameter(int32_t index) const;
  void SetParameter(int32_t index, float value);
  std::optional<int32_t> ParameterIndex(const std::string& name);
  // None when the plug-in does not describe the parameter.
  std::optional<VstParameterProperties> ParameterProperties(int32_t index);

  // Processing through the record's three entries.
  void ProcessReplacing(AudioBuffer<float>& inputs, AudioBuffer<float>& outputs);
  void ProcessDoubleReplacing(AudioBuffer<double>& inputs, AudioBuffer<double>& outputs);
  // Adds the effect's output to what the output buffers hold.
  void ProcessAccumulating(AudioBuffer<float>& inputs, AudioBuffer<float>& outputs);

 private:
  // The record a properties request fills, or none when the plug-in answers 0.
  template <typename Record>
  std::optional<Record> Properties(int32_t opcode, int32_t index);

  RecordingHost& FHost;
  AEffect* FEffect = nullptr;
  bool FClosed = false;
};

}  // namespace QorHost
