// SPDX-License-Identifier: GPL-3.0-or-later
// The maps' own stream format: an uncompressed BMP file, rows top-down.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>

#include "gui/Qor_GuiCustomMap.h"

inline constexpr std::uint16_t BitmapFileMagic = 0x4D42;  // "BM"
inline constexpr std::uint32_t BitmapFileHeaderSize = 14;

// Writes the file header, `header` (which must describe the rows written),
// the colour table, then `rowCount` rows, each from `row(y)`, padded to 4 bytes.
void WriteBitmapFile(std::ostream& stream, const TBitmapInfoHeader& header, std::span<const std::uint32_t> colorTable,
                     std::int32_t rowCount, std::size_t rowBytes, const std::function<const void*(std::int32_t)>& row);

// A bitmap stream positioned after its headers, ready to deliver rows.
class TBitmapFileReader {
 public:
  // Reads the file and information headers; a stream that is not a BMP
  // raises "Invalid bitmap header found!".
  explicit TBitmapFileReader(std::istream& stream);

  const TBitmapInfoHeader& Header() const { return FHeader; }
  std::int32_t Width() const { return FHeader.Width; }
  std::int32_t Height() const { return FRowCount; }
  // Refuses what is not an uncompressed bitmap of `bitCount` bits per
  // pixel whose rows are all in the stream.
  void Expect(std::uint16_t bitCount) const;
  // Calls `store(y, row bytes)` for every row, top row first.
  void ReadRows(const std::function<void(std::int32_t, const std::uint8_t*)>& store);

 private:
  std::size_t RowStride() const;

  std::istream& FStream;
  TBitmapInfoHeader FHeader;
  std::int64_t FPixelStart = 0;
  std::int32_t FRowCount = 0;
  bool FTopDown = false;
};
