// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every plug-in module: the embedded effect record, the host
// callback and its wrappers, the static entry points stored in the record,
// and the routing of dispatcher requests to one virtual handler per opcode.
#pragma once

#include <cstdint>

#include "platform/Qor_DataModule.h"
#include "common/Qor_Exception.h"
#include "vst/Qor_VSTEffect.h"

// A request the host made could not be served.
class EVstError : public Exception {
 public:
  using Exception::Exception;
};

class TBasicVSTModule : public TDataModule {
 public:
  TBasicVSTModule();
  ~TBasicVSTModule() override;

  virtual PVSTEffect GetEffect();
  virtual void SetAudioMaster(TAudioMasterCallbackFunc audioMaster);
  virtual intptr_t CallAudioMaster(TAudioMasterOpcode opcode, int32_t index = 0, intptr_t value = 0,
                                   void* ptr = nullptr, float opt = 0.0f);

  // Object-pointer mode: the host finds the module through AudioEffectPtr instead of User.
  bool UseAudioEffectPtr() const { return FUseAudioEffectPtr; }

  // Wrappers of the host callback: every one goes through CallAudioMaster.
  virtual int32_t HostVersion();
  virtual intptr_t HostCurrentId();
  virtual intptr_t HostIdle();
  virtual bool HostInputConnected(int32_t pin);
  virtual bool HostOutputConnected(int32_t pin);
  virtual intptr_t HostGetTime(intptr_t filter);
  virtual intptr_t HostSetTime(intptr_t filter, void* time);
  virtual intptr_t HostTempoAt(intptr_t position);
  virtual intptr_t HostNumAutomatableParameters();
  virtual intptr_t HostAutomate(int32_t index, float value);
  virtual intptr_t HostParameterQuantization();
  virtual intptr_t HostInputLatency();
  virtual intptr_t HostOutputLatency();
  virtual intptr_t HostPreviousPlug(intptr_t pin);
  virtual intptr_t HostNextPlug(intptr_t pin);
  virtual intptr_t HostWillReplaceOrAccumulate();
  virtual intptr_t HostCurrentProcessLevel();
  virtual intptr_t HostAutomationState();
  virtual bool HostOfflineRead(void* task, intptr_t option, bool readSource);
  virtual bool HostOfflineWrite(void* task, intptr_t option);
  virtual bool HostOfflineStart(void* files, intptr_t count, int32_t newCount);
  virtual intptr_t HostOfflineCurrentPass();
  virtual intptr_t HostOfflineCurrentMetaPass();
  virtual intptr_t HostSetOutputSampleRate(float rate);
  virtual bool HostGetVendorString(char* buffer);
  virtual bool HostGetProductString(char* buffer);
  virtual intptr_t HostVendorVersion();
  virtual intptr_t HostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
  virtual intptr_t HostCanDo(const char* text);
  virtual intptr_t HostLanguage();
  virtual intptr_t HostOpenWindow(void* window);
  virtual bool HostCloseWindow(void* window);
  virtual intptr_t HostDirectory();
  virtual bool HostUpdateDisplay();
  virtual bool HostIOChanged();
  virtual bool HostNeedIdle();
  virtual bool HostSizeWindow(int32_t width, int32_t height);
  virtual bool HostBeginEdit(int32_t index);
  virtual bool HostEndEdit(int32_t index);
  virtual bool HostOpenFileSelector(void* selector);
  void HostWantEvents(intptr_t filter);
  bool HostProcessEvents(void* events);

  // One handler per dispatcher request; the base answers 0 (effIdentify excepted).
#define QOR_VST_DECLARE_HANDLER(Name, Number) \
  virtual intptr_t HostCall##Name(int32_t Index, intptr_t Value, void* Ptr, float Opt);
  QOR_VST_DISPATCHER_OPCODES(QOR_VST_DECLARE_HANDLER)
#undef QOR_VST_DECLARE_HANDLER

  virtual void HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) = 0;
  virtual void HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
  virtual void HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) = 0;
  // Routes a request to its handler; an unknown opcode answers 0.
  virtual intptr_t Dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  virtual float HostCallGetParameter(int32_t index) = 0;
  virtual void HostCallSetParameter(int32_t index, float value) = 0;
  virtual double UpdateSampleRate();
  virtual int32_t UpdateBlockSize();
  virtual intptr_t HostInputSpeakerArrangement();
  virtual intptr_t HostOutputSpeakerArrangement();
  static const char* GetStaticDescription() { return "Qor Audio Package Plugin"; }

 protected:
  // What the module hands the host for texts of its own (product and vendor names).
  static constexpr std::size_t kHostTextBufferSize = 256;

  TVSTEffect FEffect;
  TAudioMasterCallbackFunc FAudioMaster = nullptr;
  bool FUseAudioEffectPtr = false;

 private:
  // Dispatcher and parameter entries of the current lookup mode.
  void InstallLookupEntries();
  // What the base handler of a request does and answers.
  intptr_t BaseHandler(TDispatcherOpcode opcode);
};

// Creates a module for a host: construction, declaration, connection. Null on any failure.
template <typename Module, typename... Arguments>
Module* CreateConnectedModule(TAudioMasterCallbackFunc audioMaster, Arguments&&... arguments) noexcept {
  Module* module = nullptr;
  try {
    module = CreateComponent<Module>(std::forward<Arguments>(arguments)...);
    module->SetAudioMaster(audioMaster);
    return module;
  } catch (...) {
    try {
      FreeComponent(module);
    } catch (...) {
    }
    return nullptr;
  }
}

// The same, for a host that knows the module by its effect record.
template <typename Module, typename... Arguments>
PVSTEffect CreateModuleEffect(TAudioMasterCallbackFunc audioMaster, Arguments&&... arguments) noexcept {
  Module* module = CreateConnectedModule<Module>(audioMaster, std::forward<Arguments>(arguments)...);
  return module ? module->GetEffect() : nullptr;
}
