// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding inflated PNG image data into 32-bit pixels, and the reverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/Qor_Classes.h"
#include "gui/Qor_GuiPngChunks.h"
#include "gui/Qor_GuiTypes.h"

class TGuiCustomPixelMap;

// Channel values through the gamma mapping, and the colours of palette
// indexes; indexes the palette does not have are opaque black.
struct TPngMappingTable {
  std::array<std::uint8_t, 256> Channel = {};
  std::array<TPixel32, 256> Palette = {};
};

TPngMappingTable BuildPngMappingTable(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                      const TChunkPngPalette* palette);

// Width and height as the decoder uses them: the header's absolute values.
std::uint32_t PngImageExtent(std::int32_t headerValue);
// ceil(bit depth x width / 8) for grey and palette, bytes x channels x width
// otherwise; "Unknown color type!" for any other colour type.
std::uint64_t PngRowBytes(std::uint8_t colorType, std::uint8_t bitDepth, std::uint64_t width);
// The inflated bytes every row of the image needs (filter bytes included),
// saturating instead of overflowing.
std::uint64_t PngImageDataSize(const TChunkPngImageHeader& header);

// The row address of row Y of `bitmap`.
using TScanLineCallback = TPixel32* (*)(TObject* bitmap, std::int32_t y);

class TCustomPngCoder {
 public:
  TCustomPngCoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma, const TChunkPngPalette* palette);
  virtual ~TCustomPngCoder() = default;
  TCustomPngCoder(const TCustomPngCoder&) = delete;
  TCustomPngCoder& operator=(const TCustomPngCoder&) = delete;

 protected:
  const TChunkPngImageHeader& FHeader;
  const TChunkPngGamma* FGamma;
  const TChunkPngPalette* FPalette;
  TPngMappingTable FMappingTable;
};

class TCustomPngDecoder : public TCustomPngCoder {
 public:
  TCustomPngDecoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma, const TChunkPngPalette* palette);

  // The inflated image data to decode; it must outlive the decoding.
  void SetStream(std::span<const std::uint8_t> stream) {
    FStream = stream;
    FPosition = 0;
  }

  // Decodes every row; rows and columns beyond the bitmap's size are
  // unfiltered but not stored.
  virtual void DecodeToScanline(TObject* bitmap, std::int32_t bitmapWidth, std::int32_t bitmapHeight,
                                TScanLineCallback scanLineCallback) = 0;

 protected:
  // Clears the previous row to zeros, for the start of an image or a pass.
  void StartRows(std::size_t rowBytes);
  // Reads the next filtered row of the current row size and undoes its
  // filter: "Data not complete", "Unsupported Filter".
  const std::uint8_t* NextRow();
  // Converts `count` pixels of an unfiltered row, the i-th to destination[i * step].
  virtual void TransferData(const std::uint8_t* row, TPixel32* destination, std::int32_t count,
                            std::int32_t step) const = 0;

  std::uint32_t FWidth;
  std::uint32_t FHeight;

 private:
  std::span<const std::uint8_t> FStream;
  std::size_t FPosition = 0;
  std::size_t FPixelBytes;
  std::vector<std::uint8_t> FRowBuffer[2];
  int FCurrentRow = 0;
};

class TCustomPngNonInterlacedDecoder : public TCustomPngDecoder {
 public:
  using TCustomPngDecoder::TCustomPngDecoder;
  void DecodeToScanline(TObject* bitmap, std::int32_t bitmapWidth, std::int32_t bitmapHeight,
                        TScanLineCallback scanLineCallback) override;
};

class TCustomPngAdam7Decoder : public TCustomPngDecoder {
 public:
  using TCustomPngDecoder::TCustomPngDecoder;
  void DecodeToScanline(TObject* bitmap, std::int32_t bitmapWidth, std::int32_t bitmapHeight,
                        TScanLineCallback scanLineCallback) override;
};

// Picks the decoder for the header's interlace method, colour type and bit
// depth; "Unsupported Format" when there is none.
std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                                    const TChunkPngPalette* palette);

// Undoes one PNG filter in place (the filter byte with its top bit ignored).
void UnfilterPngRow(std::uint8_t filterType, std::uint8_t* row, const std::uint8_t* previous, std::size_t count,
                    std::size_t pixelBytes);

// An image encoded from a pixel map: its description and the filtered rows.
struct TPngEncodedImage {
  TPngColorType ColorType = TPngColorType::TrueColorAlpha;
  std::uint8_t BitDepth = 8;
  std::vector<TRGB24> Palette;
  std::vector<std::uint8_t> FilteredRows;
};

// Chooses the smallest lossless colour type and a filter per row.
TPngEncodedImage EncodePngImage(const TGuiCustomPixelMap& pixelMap);
