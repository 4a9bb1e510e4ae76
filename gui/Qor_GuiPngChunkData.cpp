// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPngChunkData.h"

#include <algorithm>

#include "gui/Qor_GuiPngChunks.h"
#include "gui/Qor_GuiStreams.h"

// Walks through one chunk's bytes with a single position and builds chunk data in the other
// direction. Fixed-size fields go through Take, which throws before the position moves, while Text
// and Rest accept whatever is left, even nothing. Take compares count with the bytes remaining
// instead of adding it to the position, so a huge count cannot wrap around.
std::span<const std::uint8_t> TPngDataReader::Take(std::size_t count) {
  if (FData.size() - std::min(FPosition, FData.size()) < count) throw EPngError("Chunk size too small!");
  const std::span<const std::uint8_t> bytes = FData.subspan(FPosition, count);
  FPosition += count;
  return bytes;
}

std::uint8_t TPngDataReader::Byte() { return Take(1)[0]; }
std::uint16_t TPngDataReader::Word() { return LoadBigEndian16(Take(2).data()); }
std::uint32_t TPngDataReader::Cardinal() { return LoadBigEndian32(Take(4).data()); }

std::string TPngDataReader::Text(std::size_t maximumLength) {
  // Rest moves the position to the end, so Text steps back: with 10 bytes left and the zero at
  // index 3 it goes back 6, just past the zero.
  const std::span<const std::uint8_t> rest = Rest();
  const auto zero = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  const auto length = static_cast<std::size_t>(zero - rest.begin());
  // Step over the text and its zero, if there is one.
  FPosition -= rest.size() - std::min(rest.size(), length + 1);
  return std::string(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(length, maximumLength)));
}

std::span<const std::uint8_t> TPngDataReader::Rest() {
  const std::size_t start = std::min(FPosition, FData.size());
  FPosition = FData.size();
  return FData.subspan(start);
}

void TPngDataWriter::Word(std::uint16_t value) {
  std::uint8_t bytes[2];
  StoreBigEndian16(bytes, value);
  Bytes(bytes);
}

void TPngDataWriter::Cardinal(std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreBigEndian32(bytes, value);
  Bytes(bytes);
}

void TPngDataWriter::Text(const std::string& text) {
  Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}
