// SPDX-License-Identifier: GPL-3.0-or-later
// Processing components: signal-processing objects a module registers so that
// the queue mode runs them and the module keeps their settings in step.
#pragma once

#include <cstdint>
#include <vector>

#include "common/Qor_Classes.h"
#include "vst/Qor_VSTMidi.h"

// Processes per-channel buffers in place.
template <typename Sample>
using TProcessQueueEvent = TDelegate<void(Sample** Data, int32_t SampleFrames)>;

class TQorProcessingComponent : public TObject {
 public:
  float SampleRate() const { return FSampleRate; }
  virtual void SetSampleRate(float Value) { FSampleRate = Value; }
  int32_t Channels() const { return FChannels; }
  virtual void SetChannels(int32_t Value) { FChannels = Value; }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value) { FEnabled = Value; }
  bool Bypass() const { return FBypass; }
  virtual void SetBypass(bool Value) { FBypass = Value; }
  // Samples the component keeps sounding after its input ends.
  virtual int32_t TrailingSamples() const { return 0; }
  // Sees an incoming MIDI event; sets Filtered to keep it from the module.
  virtual void ProcessMidiEvent(const TVstMidiEvent& Event, bool& Filtered) {
    (void)Event;
    (void)Filtered;
  }

  TProcessQueueEvent<float> FProcessQueueSAA;
  TProcessQueueEvent<double> FProcessQueueDAA;

 private:
  float FSampleRate = 44100.0f;
  int32_t FChannels = 2;
  bool FEnabled = true;
  bool FBypass = false;
};

// The registered components, in registration order; the list does not own them.
class TQorProcessingComponentList {
 public:
  void Add(TQorProcessingComponent* Item) { FItems.push_back(Item); }
  void Remove(TQorProcessingComponent* Item);
  bool Contains(const TQorProcessingComponent* Item) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TQorProcessingComponent* operator[](int32_t Index) const { return FItems.at(static_cast<std::size_t>(Index)); }

  // Settings reach every component, last registered first.
  void SetSampleRate(float Value);
  void SetChannels(int32_t Value);
  void SetEnabled(bool Value);
  void SetBypass(bool Value);
  int32_t TrailingSamples() const;
  // Offers the event to every component, last registered first; true when one filtered it.
  bool FilterMidiEvent(const TVstMidiEvent& Event) const;

 private:
  template <typename Action>
  void ForEachLastFirst(Action&& Apply) const {
    for (auto Item = FItems.rbegin(); Item != FItems.rend(); ++Item) Apply(**Item);
  }

  std::vector<TQorProcessingComponent*> FItems;
};
