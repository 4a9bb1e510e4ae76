// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_ProcessingComponent.h"

#include <algorithm>

// Walks the registered components from last to first to pass on settings and gather answers.
// Removal and lookup compare addresses only, so no component is copied or freed here. The setters
// forward one value unchanged, while the two queries fold the components' answers into a single
// result.
void TQorProcessingComponentList::Remove(TQorProcessingComponent* Item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
}

bool TQorProcessingComponentList::Contains(const TQorProcessingComponent* Item) const {
  return std::find(FItems.begin(), FItems.end(), Item) != FItems.end();
}

void TQorProcessingComponentList::SetSampleRate(float Value) {
  ForEachLastFirst([Value](TQorProcessingComponent& Item) { Item.SetSampleRate(Value); });
}

void TQorProcessingComponentList::SetChannels(int32_t Value) {
  ForEachLastFirst([Value](TQorProcessingComponent& Item) { Item.SetChannels(Value); });
}

void TQorProcessingComponentList::SetEnabled(bool Value) {
  ForEachLastFirst([Value](TQorProcessingComponent& Item) { Item.SetEnabled(Value); });
}

void TQorProcessingComponentList::SetBypass(bool Value) {
  ForEachLastFirst([Value](TQorProcessingComponent& Item) { Item.SetBypass(Value); });
}

int32_t TQorProcessingComponentList::TrailingSamples() const {
  int32_t Longest = 0;
  // The longest tail wins, not the sum: tails of 100, 0 and 250 samples give 250.
  ForEachLastFirst([&Longest](TQorProcessingComponent& Item) { Longest = std::max(Longest, Item.TrailingSamples()); });
  return Longest;
}

bool TQorProcessingComponentList::FilterMidiEvent(const TVstMidiEvent& Event) const {
  bool Filtered = false;
  // One flag is shared by the whole walk, which does not stop once it is set, so the remaining
  // components still see the event.
  ForEachLastFirst([&](TQorProcessingComponent& Item) { Item.ProcessMidiEvent(Event, Filtered); });
  return Filtered;
}
