// SPDX-License-Identifier: GPL-3.0-or-later
// Exact reads and writes on standard streams, byte-order helpers, and an
// input stream over borrowed bytes (resources, fuzz inputs, tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>

// Size of the whole stream and the bytes after the current position; the
// position is kept. Both are 0 for a stream that cannot seek.
std::uint64_t StreamSize(std::istream& stream);
std::uint64_t RemainingBytes(std::istream& stream);

// Read or write exactly `count` bytes, else raise "Stream read error" /
// "Stream write error".
void ReadExact(std::istream& stream, void* buffer, std::size_t count);
void WriteExact(std::ostream& stream, const void* buffer, std::size_t count);

template <class T>
T ReadLittleEndian(std::istream& stream) {
  std::uint8_t bytes[sizeof(T)];
  ReadExact(stream, bytes, sizeof(T));
  std::uint64_t value = 0;
  for (std::size_t index = sizeof(T); index-- > 0;) value = value << 8 | bytes[index];
  return static_cast<T>(value);
}

template <class T>
void WriteLittleEndian(std::ostream& stream, T value) {
  std::uint8_t bytes[sizeof(T)];
  auto bits = static_cast<std::uint64_t>(value);
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(bits);
    bits >>= 8;
  }
  WriteExact(stream, bytes, sizeof(T));
}

constexpr std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}
constexpr std::uint16_t LoadBigEndian16(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}
inline void StoreBigEndian32(std::uint8_t* bytes, std::uint32_t value) noexcept {
  for (int index = 3; index >= 0; --index, value >>= 8) bytes[index] = static_cast<std::uint8_t>(value);
}
inline void StoreBigEndian16(std::uint8_t* bytes, std::uint16_t value) noexcept {
  bytes[0] = static_cast<std::uint8_t>(value >> 8);
  bytes[1] = static_cast<std::uint8_t>(value);
}

// A read-only, seekable view of bytes it does not own.
class TMemoryStreamBuffer : public std::streambuf {
 public:
  explicit TMemoryStreamBuffer(std::span<const std::uint8_t> bytes);

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

// An input stream over borrowed bytes; they must outlive the stream.
class TMemoryInputStream : public std::istream {
 public:
  explicit TMemoryInputStream(std::span<const std::uint8_t> bytes) : std::istream(&FBuffer), FBuffer(bytes) {}

 private:
  TMemoryStreamBuffer FBuffer;
};

// False only when the stream knows its size and fewer than `count` bytes are
// left: a size read from outside is checked against it before allocating.
bool MayHoldBytes(std::istream& stream, std::uint64_t count);
