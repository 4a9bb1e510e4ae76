// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PNG reader the way the editor loads its
// pictures, and re-encodes whatever decodes. The chunks' CRCs are corrected
// first, so that mutations reach the chunk readers and the decoder instead of
// stopping at "CRC Error" (whose paths the unit tests cover).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <vector>

#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"
#include "gui/Qor_GuiPngCrc.h"
#include "gui/Qor_GuiStreams.h"

namespace {

constexpr std::size_t SignatureSize = 8;
constexpr std::size_t ChunkOverhead = 12;  // length, type, CRC

void CorrectChunkCrcs(std::vector<std::uint8_t>& bytes) {
  for (std::size_t position = SignatureSize; bytes.size() - position >= ChunkOverhead && position < bytes.size();) {
    const std::uint32_t length = LoadBigEndian32(&bytes[position]);
    if (length > bytes.size() - position - ChunkOverhead) return;
    const std::uint32_t crc = PngCrc::Of(std::span(bytes).subspan(position + 4, length + 4));
    StoreBigEndian32(&bytes[position + 8 + length], crc);
    position += ChunkOverhead + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  CorrectChunkCrcs(bytes);
  TMemoryInputStream stream(bytes);
  TGuiPixelMapMemory map;
  try {
    map.LoadFromStream(stream);
  } catch (const std::exception&) {
    return 0;  // refusing is the expected answer to most inputs
  }
  TPortableNetworkGraphicPixel32 image;
  image.Assign(map);
  std::stringstream encoded;
  image.SaveToStream(encoded);
  return 0;
}
