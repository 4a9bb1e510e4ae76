// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the big-endian fields of PNG chunk data; a read never
// goes past the chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TPngDataReader {
 public:
  explicit TPngDataReader(std::span<const std::uint8_t> data) : FData(data) {}

  bool AtEnd() const { return FPosition >= FData.size(); }
  // Fixed fields; a chunk too short for them raises "Chunk size too small!".
  std::uint8_t Byte();
  std::uint16_t Word();
  std::uint32_t Cardinal();
  std::int32_t Integer() { return static_cast<std::int32_t>(Cardinal()); }
  // A trailing field that a short chunk may leave out.
  std::uint8_t ByteOr(std::uint8_t missing) { return AtEnd() ? missing : Byte(); }
  // A zero-terminated text: up to the zero or the end of the chunk, of which
  // at most `maximumLength` bytes are kept.
  std::string Text(std::size_t maximumLength);
  // Everything not read yet.
  std::span<const std::uint8_t> Rest();

 private:
  std::span<const std::uint8_t> Take(std::size_t count);

  std::span<const std::uint8_t> FData;
  std::size_t FPosition = 0;
};

class TPngDataWriter {
 public:
  explicit TPngDataWriter(std::vector<std::uint8_t>& data) : FData(data) { FData.clear(); }

  void Byte(std::uint8_t value) { FData.push_back(value); }
  void Word(std::uint16_t value);
  void Cardinal(std::uint32_t value);
  void Integer(std::int32_t value) { Cardinal(static_cast<std::uint32_t>(value)); }
  void Bytes(std::span<const std::uint8_t> bytes) { FData.insert(FData.end(), bytes.begin(), bytes.end()); }
  void Text(const std::string& text);  // without the zero
  void TerminatedText(const std::string& text) {
    Text(text);
    Byte(0);
  }

 private:
  std::vector<std::uint8_t>& FData;
};
