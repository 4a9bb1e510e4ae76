// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a fuzzer's bytes as the fields of a decoded input; once they run out,
// every field reads as zero, so that any input decodes to something.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

class TFuzzInput {
 public:
  explicit TFuzzInput(std::span<const std::uint8_t> Bytes) : FBytes(Bytes) {}

  bool Empty() const { return FPosition >= FBytes.size(); }
  std::size_t Remaining() const { return Empty() ? 0 : FBytes.size() - FPosition; }

  template <typename T>
  T Read() {
    T Value{};
    const std::size_t Count = std::min(sizeof(T), Remaining());
    if (Count > 0) std::memcpy(&Value, FBytes.data() + FPosition, Count);
    FPosition += Count;
    return Value;
  }

  std::uint8_t Byte() { return Read<std::uint8_t>(); }
  bool Flip() { return (Byte() & 1) != 0; }

  // One of the entries, chosen by the next byte.
  template <typename T, std::size_t Count>
  T OneOf(const T (&Entries)[Count]) {
    return Entries[Byte() % Count];
  }

  // Up to Count bytes, fewer where the input ends.
  std::vector<std::uint8_t> Bytes(std::size_t Count) {
    const std::size_t Taken = std::min(Count, Remaining());
    std::vector<std::uint8_t> Result(FBytes.begin() + static_cast<std::ptrdiff_t>(FPosition),
                                     FBytes.begin() + static_cast<std::ptrdiff_t>(FPosition + Taken));
    FPosition += Taken;
    return Result;
  }

  std::vector<std::uint8_t> Rest() { return Bytes(Remaining()); }

 private:
  std::span<const std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};
