// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTBasicModule.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Qor_Application.h"
#include "vst/Qor_VSTHostQuirks.h"

namespace {

// Where the record keeps the module: User normally, AudioEffectPtr in object-pointer mode.
using TLookupField = void* TVSTEffect::*;
// Connects the C-style effect record a host holds with the C++ module behind it. A host call
// enters through a static function stored in the record, which finds the module through one of two
// record fields and forwards to a virtual method; exceptions stop at that boundary. Dispatcher
// requests go on through a table indexed by opcode. The process entries start as pending stubs,
// effOpen replaces them with forwarding ones, and effClose puts inert ones in place before it
// frees the module and the record inside it. Calls in the other direction all pass through
// CallAudioMaster.
constexpr TLookupField kUserField = &TVSTEffect::User;
constexpr TLookupField kObjectPointerField = &TVSTEffect::AudioEffectPtr;


// The address was stored as a TDataModule pointer, so it has to come back from void* as that same
// type before the downcast; a direct cast to TBasicVSTModule would be wrong if the base sat at
// another offset.
TBasicVSTModule* ModuleOf(void* address) {
  return static_cast<TBasicVSTModule*>(static_cast<TDataModule*>(address));
}

// A module for the dispatcher and parameter entries: only a live module whose
// own record this is; a stale or foreign pointer is never dereferenced.
template <TLookupField Field>
TBasicVSTModule* LiveModule(PVSTEffect effect) {
  if (!effect) return nullptr;
  // The field is a template argument, so each lookup mode gets its own entry functions and no mode
  // flag has to be read through a module not yet verified.
  void* address = effect->*Field;
  // Only the constructor below hands modules to the application, so every
  // owned address is a module of this family.
  if (!Application::Owns(address)) return nullptr;
  TBasicVSTModule* module = ModuleOf(address);
  // Being owned is not enough: a record that carries another live module's address is refused,
  // because that module's own record lies elsewhere.
  return module->GetEffect() == effect ? module : nullptr;
}

// The host calls this through a plain function pointer, so no exception may leave it; with
// noexcept, one that did would end the process. Whatever the module throws becomes the answer 0.
template <TLookupField Field>
intptr_t EffectDispatcher(PVSTEffect effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                          float opt) noexcept {
  try {
    TBasicVSTModule* module = LiveModule<Field>(effect);
    // During effClose the module is destroyed inside this call, so only the returned number may be
    // used afterwards.
    return module ? module->Dispatcher(opcode, index, value, ptr, opt) : 0;
  } catch (...) {
    return 0;
  }
}

template <TLookupField Field>
float EffectGetParameter(PVSTEffect effect, int32_t index) noexcept {
  try {
    TBasicVSTModule* module = LiveModule<Field>(effect);
    return module ? module->HostCallGetParameter(index) : 0.0f;
  } catch (...) {
    return 0.0f;
  }
}

template <TLookupField Field>
void EffectSetParameter(PVSTEffect effect, int32_t index, float parameter) noexcept {
  try {
    // A value for a module that is not live is dropped without notice, as the entry has no result
    // to report it with.
    if (TBasicVSTModule* module = LiveModule<Field>(effect)) module->HostCallSetParameter(index, parameter);
  } catch (...) {
  }
}

// The audio path: the record's own checks only, no table lookup, no lock.
template <typename Sample>
using TModuleProcess = void (TBasicVSTModule::*)(Sample**, Sample**, int32_t);

// Field, sample type and operation are all fixed at compile time, which leaves one indirect call
// per block. The operation is a pointer to a virtual method, so the override of the actual module
// runs.
template <TLookupField Field, typename Sample, TModuleProcess<Sample> Process>
void EffectProcess(PVSTEffect effect, Sample** inputs, Sample** outputs, int32_t sampleFrames) noexcept {
  // A negative count is no block at all: nothing below may see it.
  if (sampleFrames <= 0 || !effect || !(effect->*Field) || !outputs || !inputs) return;
  // A throw in mid-block ends the block quietly, and the outputs keep whatever was written up to
  // then.
  try {
    (ModuleOf(effect->*Field)->*Process)(inputs, outputs, sampleFrames);
  } catch (...) {
  }
}

template <typename Sample>
using TProcessEntry = void (*)(PVSTEffect, Sample**, Sample**, int32_t);

// The record's entry fields and module operations of the three process kinds.
struct TAccumulating {
  using Sample = float;
  // Entry names the record field and Operation the module method it leads to. Keeping the pair in
  // one type stops a field from being filled with the entry of another process kind.
  static constexpr TProcessEntry<float> TVSTEffect::*Entry = &TVSTEffect::Process;
  static constexpr TModuleProcess<float> Operation = &TBasicVSTModule::HostCallProcess;
};
struct TReplacing32 {
  using Sample = float;
  static constexpr TProcessEntry<float> TVSTEffect::*Entry = &TVSTEffect::Process32Replacing;
  static constexpr TModuleProcess<float> Operation = &TBasicVSTModule::HostCallProcess32Replacing;
};
struct TReplacing64 {
  using Sample = double;
  static constexpr TProcessEntry<double> TVSTEffect::*Entry = &TVSTEffect::Process64Replacing;
  static constexpr TModuleProcess<double> Operation = &TBasicVSTModule::HostCallProcess64Replacing;
};

// Each combination of kind and field has one function address, which InstallForwarding stores and
// the pending stub compares against.
template <typename Kind, TLookupField Field>
constexpr TProcessEntry<typename Kind::Sample> kForwarding = &EffectProcess<Field, typename Kind::Sample, Kind::Operation>;

// Before effOpen: passes the call on only once the record already forwards.
template <typename Kind>
void EffectProcessPending(PVSTEffect effect, typename Kind::Sample** inputs, typename Kind::Sample** outputs,
                          int32_t sampleFrames) noexcept {
  if (!effect) return;
  // The field is read again on each call, so a host that fetched the stub's address before effOpen
  // and kept it still reaches the module after opening.
  const auto entry = effect->*Kind::Entry;
  // Only the two forwarding entries are accepted. Before effOpen the field holds this very stub,
  // and calling it unchecked would recurse without end.
  if (entry == kForwarding<Kind, kUserField> || entry == kForwarding<Kind, kObjectPointerField>)
    entry(effect, inputs, outputs, sampleFrames);
}

// The closed entries do not look at the record or the module, so they need neither a lookup nor a
// check.
float EffectGetParameterClosed(PVSTEffect, int32_t) noexcept { return 0.0f; }
void EffectSetParameterClosed(PVSTEffect, int32_t, float) noexcept {}
template <typename Sample>
void EffectProcessClosed(PVSTEffect, Sample**, Sample**, int32_t) noexcept {}

template <typename Kind>
void InstallForwarding(TVSTEffect& effect, bool objectPointerMode) {
  // The mode has to be settled before this runs, since the chosen function reads only its own
  // field.
  effect.*Kind::Entry = objectPointerMode ? kForwarding<Kind, kObjectPointerField> : kForwarding<Kind, kUserField>;
}

using THandler = intptr_t (TBasicVSTModule::*)(int32_t, intptr_t, void*, float);
// The position in the table is the opcode, so the opcode list must stay in numeric order without
// gaps. The entries point to virtual methods, and calling through them reaches a derived class's
// override.
constexpr std::array<THandler, kDispatcherOpcodeCount> kHandlers = {
#define QOR_VST_HANDLER_ENTRY(Name, Number) &TBasicVSTModule::HostCall##Name,
    QOR_VST_DISPATCHER_OPCODES(QOR_VST_HANDLER_ENTRY)
#undef QOR_VST_HANDLER_ENTRY
};

}  // namespace

TBasicVSTModule::TBasicVSTModule() {
  // Clears the whole record first, so that every field not set below starts as zero; it has to
  // come before any other write to the record.
  std::memset(&FEffect, 0, sizeof(FEffect));
  FEffect.Magic = kEffectMagic;
  FEffect.EffectFlags = EffFlagBit(effFlagsCanReplacing);
  FEffect.User = static_cast<TDataModule*>(this);
  FEffect.UniqueID = kNoEffectID;
  FEffect.IORatio = 1.0f;
  FEffect.numInputs = 2;
  FEffect.numOutputs = 2;
  // Audio entries stay pending until effOpen, while the dispatcher must work at once because
  // effOpen itself arrives through it.
  FEffect.Process = &EffectProcessPending<TAccumulating>;
  FEffect.Process32Replacing = &EffectProcessPending<TReplacing32>;
  FEffect.Process64Replacing = &EffectProcessPending<TReplacing64>;
  InstallLookupEntries();
  // Registration makes the module visible to LiveModule. If it is refused, the throw leaves the
  // constructor, and this class's destructor does not run.
  if (!Application::Own(this)) throw EVstError("Too many effect instances");
}

TBasicVSTModule::~TBasicVSTModule() { Application::Disown(this); }

// Dispatcher and both parameter entries must look in the same field, so they are switched
// together. This runs at construction, after a change of mode and again on effOpen.
void TBasicVSTModule::InstallLookupEntries() {
  if (FUseAudioEffectPtr) {
    FEffect.Dispatcher = &EffectDispatcher<kObjectPointerField>;
    FEffect.GetParameter = &EffectGetParameter<kObjectPointerField>;
    FEffect.SetParameter = &EffectSetParameter<kObjectPointerField>;
  } else {
    FEffect.Dispatcher = &EffectDispatcher<kUserField>;
    FEffect.GetParameter = &EffectGetParameter<kUserField>;
    FEffect.SetParameter = &EffectSetParameter<kUserField>;
  }
}

PVSTEffect TBasicVSTModule::GetEffect() { return &FEffect; }

void TBasicVSTModule::SetAudioMaster(TAudioMasterCallbackFunc audioMaster) {
  FAudioMaster = audioMaster;
  // A zero version means there is no usable host; a null callback ends here too, because
  // CallAudioMaster answers 0 for it. CreateModuleEffect turns the throw into a null record.
  if (CallAudioMaster(amVersion) == 0) throw EVstError("AudioMaster Error");
  std::string product(kHostTextBufferSize, '\0');
  HostGetProductString(product.data());
  // Taken from c_str(), the view ends at the first zero instead of spanning all 256 bytes of the
  // buffer.
  const std::string_view name(product.c_str());
  FUseAudioEffectPtr = HostQuirks::FindsModuleThroughObjectPointer(name);
  if (FUseAudioEffectPtr) {
    FEffect.AudioEffectPtr = static_cast<TDataModule*>(this);
    // The address moves from one field to the other, so the entries must be reinstalled at once;
    // those for User would now find null. The process entries need no change here, as effOpen
    // picks them by the flag.
    FEffect.User = nullptr;
    InstallLookupEntries();
  }
}

intptr_t TBasicVSTModule::CallAudioMaster(TAudioMasterOpcode opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt) {
  // Without a callback every request answers 0, so settings may change before the host is
  // connected and the notifications they cause do nothing.
  return FAudioMaster ? FAudioMaster(&FEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t TBasicVSTModule::HostVersion() {
  const intptr_t version = CallAudioMaster(amVersion);
  // A host that answers 0 is reported as version 1, so callers never get 0.
  return version ? static_cast<int32_t>(version) : 1;
}
intptr_t TBasicVSTModule::HostCurrentId() { return CallAudioMaster(amCurrentId); }
intptr_t TBasicVSTModule::HostIdle() { return CallAudioMaster(amIdle); }
// The answer is inverted: 0 means connected. The value argument picks the side, 0 for inputs and 1
// for outputs.
bool TBasicVSTModule::HostInputConnected(int32_t pin) { return CallAudioMaster(amPinConnected, pin, 0) == 0; }
bool TBasicVSTModule::HostOutputConnected(int32_t pin) { return CallAudioMaster(amPinConnected, pin, 1) == 0; }
intptr_t TBasicVSTModule::HostGetTime(intptr_t filter) { return CallAudioMaster(amGetTime, 0, filter); }
intptr_t TBasicVSTModule::HostSetTime(intptr_t filter, void* time) {
  return CallAudioMaster(amSetTime, 0, filter, time);
}
intptr_t TBasicVSTModule::HostTempoAt(intptr_t position) { return CallAudioMaster(amTempoAt, 0, position); }
intptr_t TBasicVSTModule::HostNumAutomatableParameters() { return CallAudioMaster(amGetNumAutomatableParameters); }
intptr_t TBasicVSTModule::HostAutomate(int32_t index, float value) {
  return CallAudioMaster(amAutomate, index, 0, nullptr, value);
}
intptr_t TBasicVSTModule::HostParameterQuantization() { return CallAudioMaster(amGetParameterQuantization); }
intptr_t TBasicVSTModule::HostInputLatency() { return CallAudioMaster(amGetInputLatency); }
intptr_t TBasicVSTModule::HostOutputLatency() { return CallAudioMaster(amGetOutputLatency); }
intptr_t TBasicVSTModule::HostPreviousPlug(intptr_t pin) { return CallAudioMaster(amGetPreviousPlug, 0, pin); }
intptr_t TBasicVSTModule::HostNextPlug(intptr_t pin) { return CallAudioMaster(amGetNextPlug, 0, pin); }
intptr_t TBasicVSTModule::HostWillReplaceOrAccumulate() { return CallAudioMaster(amWillReplaceOrAccumulate); }
intptr_t TBasicVSTModule::HostCurrentProcessLevel() { return CallAudioMaster(amGetCurrentProcessLevel); }
intptr_t TBasicVSTModule::HostAutomationState() { return CallAudioMaster(amGetAutomationState); }
bool TBasicVSTModule::HostOfflineRead(void* task, intptr_t option, bool readSource) {
  // The read-source choice travels in the index argument, the option in the value and the task in
  // the pointer.
  return CallAudioMaster(amOfflineRead, readSource ? 1 : 0, option, task) != 0;
}
bool TBasicVSTModule::HostOfflineWrite(void* task, intptr_t option) {
  return CallAudioMaster(amOfflineWrite, 0, option, task) != 0;
}
bool TBasicVSTModule::HostOfflineStart(void* files, intptr_t count, int32_t newCount) {
  // The new count goes in as the index and the total count as the value, the reverse of this
  // method's own parameter order.
  return CallAudioMaster(amOfflineStart, newCount, count, files) != 0;
}
intptr_t TBasicVSTModule::HostOfflineCurrentPass() { return CallAudioMaster(amOfflineGetCurrentPass); }
intptr_t TBasicVSTModule::HostOfflineCurrentMetaPass() { return CallAudioMaster(amOfflineGetCurrentMetaPass); }
intptr_t TBasicVSTModule::HostSetOutputSampleRate(float rate) {
  return CallAudioMaster(amSetOutputSampleRate, 0, 0, nullptr, rate);
}
bool TBasicVSTModule::HostGetVendorString(char* buffer) {
  return CallAudioMaster(amGetVendorString, 0, 0, buffer) != 0;
}
bool TBasicVSTModule::HostGetProductString(char* buffer) {
  return CallAudioMaster(amGetProductString, 0, 0, buffer) != 0;
}
intptr_t TBasicVSTModule::HostVendorVersion() { return CallAudioMaster(amGetVendorVersion); }
intptr_t TBasicVSTModule::HostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
  return CallAudioMaster(amVendorSpecific, index, value, ptr, opt);
}
intptr_t TBasicVSTModule::HostCanDo(const char* text) {
  // The host gets its own zero-terminated copy.
  std::string copy(text ? text : "");
  // The copy lives only until this statement returns, so the answer is a number and no pointer
  // into the text is kept. A null text is asked as an empty one.
  return CallAudioMaster(amCanDo, 0, 0, copy.data());
}
intptr_t TBasicVSTModule::HostLanguage() { return CallAudioMaster(amGetLanguage); }
intptr_t TBasicVSTModule::HostOpenWindow(void* window) { return CallAudioMaster(amOpenWindow, 0, 0, window); }
bool TBasicVSTModule::HostCloseWindow(void* window) { return CallAudioMaster(amCloseWindow, 0, 0, window) != 0; }
intptr_t TBasicVSTModule::HostDirectory() { return CallAudioMaster(amGetDirectory); }
bool TBasicVSTModule::HostUpdateDisplay() { return CallAudioMaster(amUpdateDisplay) != 0; }
bool TBasicVSTModule::HostIOChanged() { return CallAudioMaster(amIOChanged) != 0; }
bool TBasicVSTModule::HostNeedIdle() { return CallAudioMaster(amNeedIdle) != 0; }
bool TBasicVSTModule::HostSizeWindow(int32_t width, int32_t height) {
  return CallAudioMaster(amSizeWindow, width, height) != 0;
}
bool TBasicVSTModule::HostBeginEdit(int32_t index) { return CallAudioMaster(amBeginEdit, index) != 0; }
bool TBasicVSTModule::HostEndEdit(int32_t index) { return CallAudioMaster(amEndEdit, index) != 0; }
bool TBasicVSTModule::HostOpenFileSelector(void* selector) {
  return CallAudioMaster(amOpenFileSelector, 0, 0, selector) != 0;
}
void TBasicVSTModule::HostWantEvents(intptr_t filter) { CallAudioMaster(amWantMidi, 0, filter); }
// Only an answer of exactly 1 counts as success, unlike the wrappers that accept any nonzero
// value.
bool TBasicVSTModule::HostProcessEvents(void* events) { return CallAudioMaster(amProcessEvents, 0, 0, events) == 1; }
// The rate comes back as an integer, so it carries no fraction; 0 means the host gave none.
double TBasicVSTModule::UpdateSampleRate() { return static_cast<double>(CallAudioMaster(amGetSampleRate)); }
int32_t TBasicVSTModule::UpdateBlockSize() { return static_cast<int32_t>(CallAudioMaster(amGetBlockSize)); }
intptr_t TBasicVSTModule::HostInputSpeakerArrangement() { return CallAudioMaster(amGetInputSpeakerArrangement); }
intptr_t TBasicVSTModule::HostOutputSpeakerArrangement() { return CallAudioMaster(amGetOutputSpeakerArrangement); }

intptr_t TBasicVSTModule::Dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  try {
    // The bounds check must precede the table access. The throw is caught just below, so an
    // unknown opcode answers 0.
    if (opcode < 0 || opcode >= kDispatcherOpcodeCount) throw EVstError("Unknown OpCode");
    return (this->*kHandlers[static_cast<std::size_t>(opcode)])(index, value, ptr, opt);
  } catch (const EVstError&) {
    return 0;
  }
}

intptr_t TBasicVSTModule::BaseHandler(TDispatcherOpcode opcode) {
  switch (opcode) {
    case effOpen:
      // From here on the host's process calls reach the module, each through the field that the
      // current mode uses.
      InstallForwarding<TAccumulating>(FEffect, FUseAudioEffectPtr);
      InstallForwarding<TReplacing32>(FEffect, FUseAudioEffectPtr);
      InstallForwarding<TReplacing64>(FEffect, FUseAudioEffectPtr);
      InstallLookupEntries();
      return 0;
    case effClose:
      // The entries are made inert and the module's address cleared before the module is freed, so
      // the record no longer leads to it while it is being destroyed.
      FEffect.GetParameter = &EffectGetParameterClosed;
      FEffect.SetParameter = &EffectSetParameterClosed;
      FEffect.Process = &EffectProcessClosed<float>;
      FEffect.Process32Replacing = &EffectProcessClosed<float>;
      FEffect.Process64Replacing = &EffectProcessClosed<double>;
      (FUseAudioEffectPtr ? FEffect.AudioEffectPtr : FEffect.User) = nullptr;
      try {
        FreeComponent(this);  // the record goes with the module: nothing may touch either now
      } catch (...) {
        return 0;
      }
      return 1;
    case effIdentify:
      return kNoEffectID;
    default:
      return 0;
  }
}

// The base handlers: 0 for every request except open, close and identify.
#define QOR_VST_DEFINE_HANDLER(Name, Number) \
  intptr_t TBasicVSTModule::HostCall##Name(int32_t, intptr_t, void*, float) { return BaseHandler(eff##Name); }
// Expands to one definition per opcode, each passing its own opcode to BaseHandler, so a new
// opcode in the list gets a base handler and a table entry together.
QOR_VST_DISPATCHER_OPCODES(QOR_VST_DEFINE_HANDLER)
#undef QOR_VST_DEFINE_HANDLER
