// SPDX-License-Identifier: GPL-3.0-or-later
// Per-channel sample buffers with the pointer array a process call takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QorHost {

template <typename Sample>
class AudioBuffer {
 public:
  AudioBuffer(std::size_t channels, std::size_t frames, Sample fill = Sample(0))
      : FFrames(frames), FSamples(channels, std::vector<Sample>(frames, fill)) {
    for (auto& channel : FSamples) FPointers.push_back(channel.data());
  }

  std::size_t Channels() const { return FSamples.size(); }
  std::size_t Frames() const { return FFrames; }
  Sample* Channel(std::size_t index) { return FSamples[index].data(); }
  const std::vector<Sample>& Samples(std::size_t index) const { return FSamples[index]; }
  // What the process entry takes; never null, even without channels.
  Sample** Pointers() { return FPointers.empty() ? &FNoChannel : FPointers.data(); }

 private:
  std::size_t FFrames;
  std::vector<std::vector<Sample>> FSamples;
  std::vector<Sample*> FPointers;
  Sample* FNoChannel = nullptr;
};

}  // namespace QorHost
