// SPDX-License-Identifier: GPL-3.0-or-later
// Per-channel sample buffers with the pointer array the process callbacks take.
#pragma once

#include <cstdint>
#include <vector>

#include "common/Qor_MemoryUtils.h"

template <typename Sample>
class TChannelBuffers {
 public:
  // Channels × Frames zeroed samples; allocates, so never call it on the audio path.
  void Resize(int32_t Channels, int32_t Frames) {
    const auto channelCount = static_cast<std::size_t>(Channels > 0 ? Channels : 0);
    FFrames = Frames > 0 ? Frames : 0;
    FChannels.resize(channelCount);
    FPointers.resize(channelCount);
    for (std::size_t channel = 0; channel < channelCount; ++channel) {
      FChannels[channel].Resize(static_cast<std::size_t>(FFrames));
      FPointers[channel] = FChannels[channel].Data();
    }
  }

  void Release() { Resize(0, 0); }

  int32_t ChannelCount() const { return static_cast<int32_t>(FChannels.size()); }
  int32_t Frames() const { return FFrames; }
  Sample** Pointers() { return FPointers.data(); }
  Sample* operator[](int32_t Channel) { return FPointers[static_cast<std::size_t>(Channel)]; }

 private:
  std::vector<TAlignedArray<Sample>> FChannels;
  std::vector<Sample*> FPointers;
  int32_t FFrames = 0;
};
