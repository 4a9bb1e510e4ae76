// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTModuleWithMidi.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "vst/Qor_VSTIdentifiers.h"

namespace {

// Room for the longest stored name and its terminating zero.
constexpr std::size_t kShellNameBufferSize = kStoredShellPluginNameLimit + 1;

using TModule = TVSTModuleWithMidi;
using TPropertySetter = void (*)(TModule&, const TDeclaredProperty&);

// Turns an event member into a plain function pointer of the setter type, one instantiation per
// event. The table below can then hold these next to a lambda without captures, and a wrong member
// type fails to compile.
template <auto TModule::*Event>
constexpr TPropertySetter kBindMethod = &BindDeclaredMethod<Event, TModule>;

}  // namespace

TVSTModuleWithMidi::TVSTModuleWithMidi() = default;

TVSTModuleWithMidi::~TVSTModuleWithMidi() = default;

void TVSTModuleWithMidi::SetDeclaredProperty(const TDeclaredProperty& property) {
  static const std::map<std::string_view, TPropertySetter> setters = {
      {"OnProcessEvents", kBindMethod<&TModule::OnProcessEvents>},
      {"OnProcessEvent", kBindMethod<&TModule::OnProcessEvent>},
      {"OnProcessMidi", kBindMethod<&TModule::OnProcessMidi>},
      {"OnProcessMidiSysEx", kBindMethod<&TModule::OnProcessMidiSysEx>},
      {"OnOfflinePrepare", kBindMethod<&TModule::OnOfflinePrepare>},
      {"OnOfflineRun", kBindMethod<&TModule::OnOfflineRun>},
      {"ShellPlugins",
       [](TModule& module, const TDeclaredProperty& property) {
         // Each item adds a plug-in to the list. When the declarations of several classes in a
         // hierarchy name ShellPlugins, their entries therefore add up instead of replacing each
         // other.
         for (const TDeclaredItem& item : DeclaredValue<TDeclaredCollection>(property).Items)
           module.ApplyShellPluginDeclaration(module.FVstShellPlugins.Add(), item);
       }},
  };
  const auto found = setters.find(property.Name);
  // Names this layer does not know go to the base layer.
  if (found == setters.end()) return TCustomVSTModule::SetDeclaredProperty(property);
  found->second(*this, property);
}

void TVSTModuleWithMidi::ApplyShellPluginDeclaration(TCustomVstShellPlugin& plugin, const TDeclaredItem& item) {
  // Properties that are not declared keep the values the new plug-in started with. VSTModule is
  // accepted without effect; any other unknown name raises an error, which ends the reading in
  // TVSTModule::ReadDeclarations.
  for (const TDeclaredProperty& property : item.Properties) {
    const std::string& name = property.Name;
    if (name == "DisplayName") plugin.SetDisplayName(DeclaredValue<std::string>(property));
    else if (name == "UniqueID") plugin.SetUniqueID(DeclaredValue<std::string>(property));
    else if (name == "NumInputs") plugin.NumInputs = DeclaredInt32(property);
    else if (name == "NumOutputs") plugin.NumOutputs = DeclaredInt32(property);
    else if (name == "NumParams") plugin.NumParams = DeclaredInt32(property);
    else if (name == "NumPrograms") plugin.NumPrograms = DeclaredInt32(property);
    else if (name == "PlugCategory")
      plugin.PlugCategory = static_cast<TVstPluginCategory>(IdentifierValue(PluginCategoryNames(), property));
    else if (name == "OnInstanciate") plugin.OnInstanciate = FindMethod<TUIDInstantiateEvent>(property);
    else if (name != "VSTModule")
      throw EPropertyError(FormatText("Property %s not found", name.c_str()));
  }
}

void TVSTModuleWithMidi::HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) {
  TCustomVSTModule::HostCallProcess(inputs, outputs, sampleFrames);
  // Sent after the base has processed the block, so events queued by the audio callback leave in
  // the same host call as the block their offsets refer to.
  FlushMidiEvents();
}

void TVSTModuleWithMidi::HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) {
  TCustomVSTModule::HostCallProcess32Replacing(inputs, outputs, sampleFrames);
  FlushMidiEvents();
}

void TVSTModuleWithMidi::HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) {
  TCustomVSTModule::HostCallProcess64Replacing(inputs, outputs, sampleFrames);
  FlushMidiEvents();
}

void TVSTModuleWithMidi::FlushMidiEvents() {
  // The host is not called for a block without events.
  if (FMidiEvent.Count() == 0) return;
  HostProcessEvents(FMidiEvent.Events());
  // The list is valid only until the queue changes, so it is emptied after the host call has
  // returned.
  FMidiEvent.Clear();
}

intptr_t TVSTModuleWithMidi::HostCallProcessEvents(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  const intptr_t answer = TCustomVSTModule::HostCallProcessEvents(Index, Value, Ptr, Opt);
  // A null list is skipped; the base's answer is returned either way.
  if (Ptr) ProcessEvents(*static_cast<const TVstEvents*>(Ptr));
  return answer;
}

void TVSTModuleWithMidi::ProcessEvents(const TVstEvents& Events) {
  // The callback for the whole list runs first, then the events are handed out one by one, so a
  // module that sets both kinds of callback sees each event twice.
  if (OnProcessEvents) OnProcessEvents(this, Events);
  // The record declares two entries; the host's list carries numEvents of them.
  const TVstEvent* const* list = Events.events;
  // With numEvents at 3, list[2] is read although the declared array ends at index 1.
  for (int32_t index = 0; index < Events.numEvents; ++index) {
    const TVstEvent* event = list[index];
    if (!event) continue;
    // The event records begin with the same four fields, so the type can be read through TVstEvent
    // before the matching record is chosen.
    switch (event->type) {
      case kVstMidiType: ProcessMidiEvent(*reinterpret_cast<const TVstMidiEvent*>(event)); break;
      case kVstSysExType: ProcessMidiSysExEvent(*reinterpret_cast<const TVstMidiSysexEvent*>(event)); break;
      default: ProcessEvent(*event); break;
    }
  }
}

void TVSTModuleWithMidi::ProcessEvent(const TVstEvent& Event) {
  if (OnProcessEvent) OnProcessEvent(this, Event);
}

// TDspVSTModule overrides this to offer the event to its queue components first, so OnProcessMidi
// gets only what they let through.
void TVSTModuleWithMidi::ProcessMidiEvent(const TVstMidiEvent& MidiEvent) {
  if (OnProcessMidi) OnProcessMidi(this, MidiEvent);
}

void TVSTModuleWithMidi::ProcessMidiSysExEvent(const TVstMidiSysexEvent& MidiSysExEvent) {
  if (OnProcessMidiSysEx) OnProcessMidiSysEx(this, MidiSysExEvent);
}

// No MIDI program is current.
intptr_t TVSTModuleWithMidi::HostCallGetCurrentMidiProgram(int32_t, intptr_t, void*, float) { return -1; }

intptr_t TVSTModuleWithMidi::HostCallShellGetNextPlugin(int32_t, intptr_t, void* Ptr, float) {
  // The host calls this repeatedly to list the plug-ins. With two of them, the first two calls
  // return their IDs, the third returns 0 as the end mark and resets the position, and a fourth
  // starts again with the first. A null buffer also ends and resets the listing.
  if (FCurrentVstShellPlugin >= FVstShellPlugins.Count() || !Ptr) {
    FCurrentVstShellPlugin = 0;
    return 0;
  }
  const TCustomVstShellPlugin& plugin = FVstShellPlugins[FCurrentVstShellPlugin++];
  CopyHostText(plugin.DisplayName(), Ptr, kShellNameBufferSize);
  return plugin.UniqueIDValue();
}

bool TVSTModuleWithMidi::SelectShellPlugin(int32_t uniqueId) {
  TCustomVstShellPlugin* plugin = FVstShellPlugins.FindByUniqueID(uniqueId);
  // An unknown ID leaves the record as it was.
  if (!plugin) return false;
  FEffect.UniqueID = uniqueId;
  // A negative count means that the plug-in does not set it and the module's own value stays; 0 is
  // a real count. The record is written directly, without the change notifications, and
  // TDspVSTModule sizes its buffers from it in HostCallOpen.
  if (plugin->NumInputs >= 0) FEffect.numInputs = plugin->NumInputs;
  if (plugin->NumOutputs >= 0) FEffect.numOutputs = plugin->NumOutputs;
  if (plugin->NumPrograms >= 0) FEffect.numPrograms = plugin->NumPrograms;
  if (plugin->NumParams >= 0) FEffect.numParams = plugin->NumParams;
  SetPlugCategory(plugin->PlugCategory);
  // Called last, so the callback finds the record already describing the selected plug-in and can
  // still adjust it.
  if (plugin->OnInstanciate) plugin->OnInstanciate(this, plugin->UniqueID());
  return true;
}

bool TVSTModuleWithMidi::OfflinePrepare(void* tasks, intptr_t count) {
  return RunOfflineTasks(tasks, count, OnOfflinePrepare);
}

bool TVSTModuleWithMidi::OfflineRun(void* tasks, intptr_t count) { return RunOfflineTasks(tasks, count, OnOfflineRun); }

// Wraps the host's records, laid out one after another, for the callback.
bool TVSTModuleWithMidi::RunOfflineTasks(void* tasks, intptr_t count, const TOfflinePrepareEvent& callback) {
  // Without a callback the tasks are not touched and the answer is false.
  if (!callback) return false;
  // A null pointer or a count of 0 or less gives an empty list; the callback still runs and the
  // answer is true.
  const std::size_t taskCount = tasks && count > 0 ? static_cast<std::size_t>(count) : 0;
  std::vector<std::unique_ptr<TVstOfflineTask>> wrappers;
  std::vector<TVstOfflineTask*> view;
  for (std::size_t index = 0; index < taskCount; ++index) {
    wrappers.push_back(std::make_unique<TVstOfflineTask>(static_cast<TVstOfflineTaskRecord*>(tasks) + index));
    // The wrappers own the objects and view only points to them. They are destroyed on return, so
    // the callback must not keep the pointers.
    view.push_back(wrappers.back().get());
  }
  callback(this, view);
  return true;
}

// This and the methods below only queue. The events leave with the next FlushMidiEvents, so one
// queued outside processing waits for the end of the next block.
void TVSTModuleWithMidi::MidiOut(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t Offset) {
  FMidiEvent.MidiOut(b1, b2, b3, b4, Offset);
}
void TVSTModuleWithMidi::MidiNoteOn(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiNoteOn(Channel, Note, Value, Offset);
}
void TVSTModuleWithMidi::MidiNoteOff(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiNoteOff(Channel, Note, Value, Offset);
}
void TVSTModuleWithMidi::MidiPolyAftertouch(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiPolyAftertouch(Channel, Note, Value, Offset);
}
void TVSTModuleWithMidi::MidiCC(int32_t Channel, int32_t Number, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiCC(Channel, Number, Value, Offset);
}
void TVSTModuleWithMidi::MidiProgramChange(int32_t Channel, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiProgramChange(Channel, Value, Offset);
}
void TVSTModuleWithMidi::MidiChannelAftertouch(int32_t Channel, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiChannelAftertouch(Channel, Value, Offset);
}
void TVSTModuleWithMidi::MidiPitchBend(int32_t Channel, int32_t Value, int32_t Offset) {
  FMidiEvent.MidiPitchBend(Channel, Value, Offset);
}
void TVSTModuleWithMidi::MidiPitchBend2(int32_t Channel, int32_t x1, int32_t x2, int32_t Offset) {
  FMidiEvent.MidiPitchBend2(Channel, x1, x2, Offset);
}
// A dump longer than any before in its queue slot allocates memory, which matters when this is
// called from an audio callback.
void TVSTModuleWithMidi::MidiSendSysEx(std::span<const uint8_t> Data, int32_t Offset) {
  FMidiEvent.MidiSendSysEx(Data.data(), Data.size(), Offset);
}
