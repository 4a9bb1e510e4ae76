// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for MIDI: incoming events reach the module's callbacks,
// outgoing events are queued during a block and sent to the host after it.
// It also carries the shell plug-in list and the offline task requests.
#pragma once

#include <span>

#include "vst/Qor_VSTCustomModule.h"
#include "vst/Qor_VSTMidi.h"
#include "vst/Qor_VSTOfflineTask.h"
#include "vst/Qor_VSTShellPlugins.h"

using TProcessEvents = TDelegate<void(TObject* Sender, const TVstEvents& Events)>;
// Incoming events that are neither MIDI nor system exclusive.
using TProcessVstEvent = TDelegate<void(TObject* Sender, const TVstEvent& Event)>;
using TProcessMidiEvent = TDelegate<void(TObject* Sender, const TVstMidiEvent& MidiEvent)>;
using TProcessMidiSysExEvent = TDelegate<void(TObject* Sender, const TVstMidiSysexEvent& MidiSysExEvent)>;
using TOfflinePrepareEvent = TDelegate<void(TObject* Sender, std::span<TVstOfflineTask* const> OfflineTasks)>;
using TOfflineRunEvent = TOfflinePrepareEvent;

// Declares the layer between TCustomVSTModule and the parameter and program layer that derives
// from it. Host calls arrive through the HostCall overrides; a module can react through the public
// delegates or, in a derived class, by overriding the protected Process methods. The Midi methods
// are what module code calls to send.
class TVSTModuleWithMidi : public TCustomVSTModule {
 public:
  TVSTModuleWithMidi();
  ~TVSTModuleWithMidi() override;

  void SetDeclaredProperty(const TDeclaredProperty& property) override;

  // By the VST 2 convention this call adds its result to what the outputs already hold, while the
  // two replacing calls below overwrite them.
  void HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) override;
  intptr_t HostCallProcessEvents(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  intptr_t HostCallGetCurrentMidiProgram(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // A VST 2 host lists a shell by repeating this call: each answer is a plug-in's unique id, and 0
  // ends the list.
  intptr_t HostCallShellGetNextPlugin(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;

  bool SelectShellPlugin(int32_t uniqueId) override;
  bool OfflinePrepare(void* tasks, intptr_t count) override;
  bool OfflineRun(void* tasks, intptr_t count) override;

  // Outgoing MIDI for the current block; Offset is the sample position in it.
  void MidiOut(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4 = 0, int32_t Offset = 0);
  // MIDI receivers read a note-on whose third byte is 0 as a note-off.
  void MidiNoteOn(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset = 0);
  void MidiNoteOff(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset = 0);
  void MidiPolyAftertouch(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset = 0);
  void MidiCC(int32_t Channel, int32_t Number, int32_t Value, int32_t Offset = 0);
  void MidiProgramChange(int32_t Channel, int32_t Value, int32_t Offset = 0);
  void MidiChannelAftertouch(int32_t Channel, int32_t Value, int32_t Offset = 0);
  // MIDI sends a bend as 14 bits in two 7-bit bytes, low byte first: the centre, 8192 = 64 * 128 +
  // 0, travels as 0, 64.
  void MidiPitchBend(int32_t Channel, int32_t Value, int32_t Offset = 0);
  void MidiPitchBend2(int32_t Channel, int32_t x1, int32_t x2, int32_t Offset = 0);
  void MidiSendSysEx(std::span<const uint8_t> Data, int32_t Offset = 0);

  TCustomVstShellPlugins& ShellPlugins() { return FVstShellPlugins; }

  TProcessEvents OnProcessEvents;
  TProcessVstEvent OnProcessEvent;
  TProcessMidiEvent OnProcessMidi;
  TProcessMidiSysExEvent OnProcessMidiSysEx;
  // The span holds constant pointers to mutable tasks, so a handler can fill in a task but cannot
  // replace an entry of the list.
  TOfflinePrepareEvent OnOfflinePrepare;
  TOfflineRunEvent OnOfflineRun;

 protected:
  virtual void ProcessEvents(const TVstEvents& Events);
  virtual void ProcessEvent(const TVstEvent& Event);
  virtual void ProcessMidiEvent(const TVstMidiEvent& MidiEvent);
  virtual void ProcessMidiSysExEvent(const TVstMidiSysexEvent& MidiSysExEvent);

 private:
  void FlushMidiEvents();
  // One helper can take either callback, because TOfflineRunEvent is an alias of
  // TOfflinePrepareEvent.
  bool RunOfflineTasks(void* tasks, intptr_t count, const TOfflinePrepareEvent& callback);
  void ApplyShellPluginDeclaration(TCustomVstShellPlugin& plugin, const TDeclaredItem& item);

  TMidiOutQueue FMidiEvent;
  // Receives *this while the module is still being built, so a virtual call made from its
  // constructor would not reach a derived override.
  TCustomVstShellPlugins FVstShellPlugins{*this};
  int32_t FCurrentVstShellPlugin = 0;
};
