// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/Qor_PluginInstance.h"

#include <cstring>
#include <vector>

namespace QorHost {

// Wraps one effect record: the constructor obtains it from the library's entry point, and the
// other methods forward to the record's function pointers. Opcode requests go through Dispatch,
// while parameter access and audio processing call their own entries directly. The entry call sits
// between BeginCreation and EndCreation so that callbacks made before the record is returned still
// find the host. After Close the record must not be used, and FClosed keeps the destructor from
// closing twice.
PluginInstance::PluginInstance(const PluginLibrary& library, RecordingHost& host) : FHost(host) {
  host.BeginCreation();
  AEffect* effect = library.Entry()(RecordingHost::Callback());
  host.EndCreation();
  if (!effect) throw PluginError("The entry point of " + library.Path() + " returned no effect");
  if (effect->magic != kEffectMagic) throw PluginError("The entry point of " + library.Path() + " returned no VST effect");
  FEffect = effect;
  host.Attach(effect);
}

PluginInstance::~PluginInstance() {
  if (!FClosed) Close();
}

intptr_t PluginInstance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return FEffect->dispatcher(FEffect, opcode, index, value, ptr, opt);
}

intptr_t PluginInstance::Close() {
  if (FClosed) return 0;
  // Set before the dispatch, so a nested or later Close returns 0 instead of sending effClose
  // again.
  FClosed = true;
  AEffect* effect = FEffect;
  const intptr_t answer = Dispatch(effClose);
  // Detaching comes after effClose because the plug-in may still call the host while closing. The
  // pointer serves only as a lookup key here, so the record is not read.
  FHost.Detach(effect);
  return answer;
}

std::string PluginInstance::Text(int32_t opcode, int32_t index) {
  std::vector<char> buffer(kTextBufferSize, '\0');
  Dispatch(opcode, index, 0, buffer.data());
  // Forces a terminator in the last byte, so a plug-in that fills the whole buffer cannot make the
  // string read run past it.
  buffer.back() = '\0';
  return buffer.data();
}

std::string PluginInstance::ProgramName(int32_t index) {
  std::vector<char> buffer(kTextBufferSize, '\0');
  if (Dispatch(effGetProgramNameIndexed, index, -1, buffer.data())) {
    buffer.back() = '\0';
    return buffer.data();
  }
  // A zero answer leads here: the name is read by switching programs and then back. With program 2
  // current and index 5 wanted, the plug-in gets set 5, get name, set 2.
  const intptr_t current = Dispatch(effGetProgram);
  Dispatch(effSetProgram, 0, index);
  std::string name = Text(effGetProgramName);
  Dispatch(effSetProgram, 0, current);
  return name;
}

intptr_t PluginInstance::CanDo(const std::string& text) {
  // The request takes a non-const pointer, so the plug-in gets a writable, terminated copy and the
  // caller's string stays untouched.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return Dispatch(effCanDo, 0, 0, copy.data());
}

template <typename Record>
std::optional<Record> PluginInstance::Properties(int32_t opcode, int32_t index) {
  Record properties;
  // Fields the plug-in leaves unwritten read as zero.
  std::memset(&properties, 0, sizeof(properties));
  if (!Dispatch(opcode, index, 0, &properties)) return std::nullopt;
  return properties;
}

std::optional<VstPinProperties> PluginInstance::InputProperties(int32_t index) {
  return Properties<VstPinProperties>(effGetInputProperties, index);
}

std::optional<VstPinProperties> PluginInstance::OutputProperties(int32_t index) {
  return Properties<VstPinProperties>(effGetOutputProperties, index);
}

std::optional<VstParameterProperties> PluginInstance::ParameterProperties(int32_t index) {
  return Properties<VstParameterProperties>(effGetParameterProperties, index);
}

float PluginInstance::Parameter(int32_t index) const { return FEffect->getParameter(FEffect, index); }

void PluginInstance::SetParameter(int32_t index, float value) { FEffect->setParameter(FEffect, index, value); }

std::optional<int32_t> PluginInstance::ParameterIndex(const std::string& name) {
  // Asks the plug-in for each name in turn with an exact, case-sensitive comparison; among
  // duplicate names the lowest index wins.
  for (int32_t index = 0; index < FEffect->numParams; ++index)
    if (ParameterName(index) == name) return index;
  return std::nullopt;
}

void PluginInstance::ProcessReplacing(AudioBuffer<float>& inputs, AudioBuffer<float>& outputs) {
  // The frame count comes from the outputs, so the inputs must hold at least as many frames.
  FEffect->processReplacing(FEffect, inputs.Pointers(), outputs.Pointers(), static_cast<int32_t>(outputs.Frames()));
}

void PluginInstance::ProcessDoubleReplacing(AudioBuffer<double>& inputs, AudioBuffer<double>& outputs) {
  FEffect->processDoubleReplacing(FEffect, inputs.Pointers(), outputs.Pointers(),
                                  static_cast<int32_t>(outputs.Frames()));
}

void PluginInstance::ProcessAccumulating(AudioBuffer<float>& inputs, AudioBuffer<float>& outputs) {
  FEffect->process(FEffect, inputs.Pointers(), outputs.Pointers(), static_cast<int32_t>(outputs.Frames()));
}

}  // namespace QorHost
