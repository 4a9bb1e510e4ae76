// SPDX-License-Identifier: GPL-3.0-or-later
// A growable byte stream held in memory, with a read/write position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class TMemoryStream {
 public:
  // Writes at the position, growing the stream as needed.
  void Write(const void* Buffer, std::size_t Count) {
    if (Count == 0) return;
    if (FPosition + Count > FBytes.size()) FBytes.resize(FPosition + Count);
    std::memcpy(FBytes.data() + FPosition, Buffer, Count);
    FPosition += Count;
  }

  // Reads up to Count bytes from the position; answers how many were read.
  std::size_t Read(void* Buffer, std::size_t Count) {
    const std::size_t Available = std::min(Count, FBytes.size() - FPosition);
    if (Available > 0) std::memcpy(Buffer, FBytes.data() + FPosition, Available);
    FPosition += Available;
    return Available;
  }

  void Clear() {
    FBytes.clear();
    FPosition = 0;
  }

  std::size_t Size() const { return FBytes.size(); }
  std::size_t Position() const { return FPosition; }
  void SetPosition(std::size_t Value) { FPosition = std::min(Value, FBytes.size()); }
  const uint8_t* Memory() const { return FBytes.data(); }
  uint8_t* Memory() { return FBytes.data(); }

 private:
  std::vector<uint8_t> FBytes;
  std::size_t FPosition = 0;
};
