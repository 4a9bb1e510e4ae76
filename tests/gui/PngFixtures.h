// SPDX-License-Identifier: GPL-3.0-or-later
// PNG streams built chunk by chunk with zlib's own CRC and deflate, and
// reference decoding through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Qor_GuiTypes.h"

using TBytes = std::vector<std::uint8_t>;

class TPngBuilder {
 public:
  TPngBuilder();
  // Appends a chunk with a correct CRC (or the given wrong one).
  TPngBuilder& Chunk(const std::string& type, const TBytes& data);
  TPngBuilder& ChunkWithCrc(const std::string& type, const TBytes& data, std::uint32_t crc);
  TPngBuilder& Header(std::int32_t width, std::int32_t height, std::uint8_t bitDepth, std::uint8_t colorType,
                      std::uint8_t interlace = 0, std::uint8_t compression = 0, std::uint8_t filter = 0);
  // One IDAT holding the zlib stream of `rows` (filter bytes included).
  TPngBuilder& ImageData(const TBytes& rows);
  TPngBuilder& End();
  const TBytes& Bytes() const { return FBytes; }

 private:
  TBytes FBytes;
};

TBytes Compress(const TBytes& data);
TBytes BigEndian32(std::uint32_t value);

// A file of the suite, and the list of all its images.
std::string SuitePath(const std::string& name);
std::vector<std::string> SuiteImages();
TBytes ReadFile(const std::string& path);

// What the decoder must produce for a PNG stream, from libpng's samples
// passed through the documented mapping (gamma, grey ramps, 16-bit top
// bytes, tRNS ignored).
struct TReferenceImage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TPixel32> Pixels;
};
TReferenceImage DecodeWithLibpng(const TBytes& png);
