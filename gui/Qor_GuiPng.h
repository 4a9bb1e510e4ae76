// SPDX-License-Identifier: GPL-3.0-or-later
// PNG images: the chunk model read from and written to streams, decoding
// into pixel maps and encoding from them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gui/Qor_GuiFileFormats.h"
#include "gui/Qor_GuiPngChunks.h"

class TGuiCustomPixelMap;

class TPortableNetworkGraphic : public TGuiCustomFileFormat {
 public:
  TPortableNetworkGraphic();

  // At least 4 bytes that start the PNG signature; the position is kept.
  static bool CanLoad(std::istream& stream);
  // True when the text contains "png".
  static bool CanHandleExtension(std::string_view extension);

  // Reads and checks the chunk structure; no pixels are decoded yet.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;
  void Assign(const TGuiCustomMap& source) override;
  void Assign(const TPortableNetworkGraphic& source);
  void AssignTo(TGuiCustomMap& destination) const override;

  std::int32_t Width() const override { return FImageHeader->Width(); }
  std::int32_t Height() const override { return FImageHeader->Height(); }
  std::uint8_t BitDepth() const { return FImageHeader->BitDepth(); }
  TPngColorType ColorType() const { return FImageHeader->ColorType(); }
  std::uint8_t CompressionMethod() const { return FImageHeader->CompressionMethod(); }
  std::uint8_t FilterMethod() const { return FImageHeader->FilterMethod(); }
  std::uint8_t InterlaceMethod() const { return FImageHeader->InterlaceMethod(); }
  std::uint32_t Gamma() const { return FGammaChunk ? FGammaChunk->Gamma() : 0; }
  // The header fields follow the image: setting them directly is refused.
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  void SetBitDepth(std::uint8_t bitDepth);
  void SetCompressionMethod(std::uint8_t method);
  void SetFilterMethod(std::uint8_t method);
  void SetInterlaceMethod(std::uint8_t method);
  void SetGamma(std::uint32_t gamma);

  std::uint8_t CompressionLevel() const { return FCompressionLevel; }
  // 1 to 9, else "Invalid compression level"; a change re-compresses the image data.
  void SetCompressionLevel(std::uint8_t level);

  std::uint32_t PixelsPerUnitX() const;
  std::uint32_t PixelsPerUnitY() const;
  std::uint8_t PixelUnit() const;
  void SetPixelsPerUnitX(std::uint32_t value);
  void SetPixelsPerUnitY(std::uint32_t value);
  void SetPixelUnit(std::uint8_t unit);

  bool HasGammaInformation() const { return FGammaChunk != nullptr; }
  bool HasModifiedTimeInformation() const { return FTimeChunk != nullptr; }
  bool HasPhysicalPixelDimensionsInformation() const { return FPhysicalDimensions != nullptr; }
  void RemoveGammaInformation() { FGammaChunk.reset(); }
  void RemoveModifiedTimeInformation() { FTimeChunk.reset(); }
  void RemovePhysicalPixelDimensionsInformation() { FPhysicalDimensions.reset(); }

  const TChunkPngImageHeader& ImageHeader() const { return *FImageHeader; }
  const TChunkPngPalette* PaletteChunk() const { return FPaletteChunk.get(); }
  const TChunkPngGamma* GammaChunk() const { return FGammaChunk.get(); }
  const TChunkPngTime* TimeChunk() const { return FTimeChunk.get(); }
  const TChunkPngSignificantBits* SignificantBits() const { return FSignificantBits.get(); }
  const TChunkPngPhysicalPixelDimensions* PhysicalDimensions() const { return FPhysicalDimensions.get(); }
  const TChunkPngPrimaryChromaticities* ChromaChunk() const { return FChromaChunk.get(); }
  const TPngChunkList& DataChunkList() const { return FDataChunkList; }
  TPngChunkList& AdditionalChunkList() { return FAdditionalChunkList; }
  const TPngChunkList& AdditionalChunkList() const { return FAdditionalChunkList; }

 protected:
  void Reset();
  // The IDAT chunks' data, in order.
  std::vector<std::uint8_t> ImageData() const;
  void ReplaceImageData(std::vector<std::uint8_t> compressed);

  std::uint8_t FCompressionLevel = 9;
  std::unique_ptr<TChunkPngImageHeader> FImageHeader;
  std::unique_ptr<TChunkPngPalette> FPaletteChunk;
  std::unique_ptr<TChunkPngGamma> FGammaChunk;
  std::unique_ptr<TChunkPngTime> FTimeChunk;
  std::unique_ptr<TChunkPngSignificantBits> FSignificantBits;
  std::unique_ptr<TChunkPngPhysicalPixelDimensions> FPhysicalDimensions;
  std::unique_ptr<TChunkPngPrimaryChromaticities> FChromaChunk;
  TPngChunkList FDataChunkList;
  TPngChunkList FAdditionalChunkList;

 private:
  void ReadChunk(std::istream& stream, std::uint32_t length, const TChunkName& name);
  TChunkPngPhysicalPixelDimensions& PhysicalDimensionsChunk();
};

class TPortableNetworkGraphicPixel32 : public TPortableNetworkGraphic {
 public:
  using TPortableNetworkGraphic::Assign;

  // Decodes into a pixel map; rows and columns beyond the map are not stored.
  void DrawToPixelMap(TGuiCustomPixelMap& pixelMap) const;
  // Sizes the pixel map to the image and decodes into it.
  void AssignTo(TGuiCustomMap& destination) const override;
  // Encodes the pixel map.
  void Assign(const TGuiCustomMap& source) override;
};

struct TPngText {
  std::string Keyword;  // at most 80 bytes are kept
  std::string Text;
};

// Encodes the map and writes it as a PNG stream with the given text chunks
// (a "Software" entry, say) at the given compression level.
void WritePng(const TGuiCustomPixelMap& pixelMap, std::ostream& stream, std::span<const TPngText> texts = {},
              std::uint8_t compressionLevel = 9);

// The class the file-format registry knows the PNG format by.
extern const TGuiFileFormatClass PortableNetworkGraphicFormat;
