// SPDX-License-Identifier: GPL-3.0-or-later
// The chunks of a PNG stream: 4-byte big-endian length, type, data; the CRC
// that follows is read and written by the container.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/Qor_ChunkClasses.h"
#include "common/Qor_Exception.h"

// Holds the chunk types that carry a PNG stream's data in memory. A chunk's bytes enter through
// ReadData, which checks a minimum length before the type's own ReadChunkData parses them, and
// leave through WriteData. Chunks whose layout depends on the colour type keep a pointer to the
// image header chunk, so that header must exist first and outlive them. FindPngChunkClass maps a
// type code to a factory that receives this header, and TPngChunkList owns chunks by pointer, so
// their addresses stay fixed as the list grows. EPngError reports PNG-specific failures, such as a
// colour type the decoder does not know.
class EPngError : public Exception {
 public:
  using Exception::Exception;
};

// The values are the codes stored in the header byte. The fixed underlying type lets any byte be
// cast to it, so a stream holding 1 or 5 gives a value with no enumerator and a switch over it
// needs a default branch.
enum class TPngColorType : std::uint8_t {
  Grayscale = 0,
  TrueColor = 2,
  Palette = 3,
  GrayscaleAlpha = 4,
  TrueColorAlpha = 6,
};

// These two enums are unscoped so that they initialise and compare with the header's plain byte
// fields without a cast.
enum TFilterMethod : std::uint8_t { fmAdaptiveFilter = 0 };
enum TInterlaceMethod : std::uint8_t { imNone = 0, imAdam7 = 1 };

// Known and unknown PNG chunks are built with this one set, so both follow the same length-first,
// big-endian layout.
inline constexpr TChunkFlags PngChunkFlags = {cfSizeFirst, cfReversedByteOrder};

// Fixes the order of reading for the PNG chunks: length check first, parsing second. ReadData is
// final so that a subclass cannot skip the check; it overrides ReadChunkData instead.
class TCustomChunkPng : public TDefinedChunk {
 protected:
  explicit TCustomChunkPng(const TChunkName& name) : TDefinedChunk(name, PngChunkFlags) {}
  // Checks the minimum size, then hands the data to ReadChunkData.
  void ReadData(std::span<const std::uint8_t> data) final;
  // A fixed-size chunk returns its full length here and may then index its data freely up to it.
  // The default of 0 suits variable-length chunks such as PLTE or tEXt, whose ReadChunkData has to
  // watch the end of the data itself.
  virtual std::size_t MinimumDataSize() const { return 0; }
  virtual void ReadChunkData(std::span<const std::uint8_t> data) = 0;
};

// The chunk the others depend on: it decides how tRNS, sBIT and bKGD are laid out and which
// decoder is picked. Its fields stay as raw bytes, and support for a combination is decided later
// in CreatePngDecoder.
class TChunkPngImageHeader final : public TCustomChunkPng {
 public:
  TChunkPngImageHeader() : TCustomChunkPng(ChunkNameOf("IHDR")) {}

  // Width and height are signed, so they are not sizes yet: the decoder takes their magnitude with
  // PngImageExtent before it computes with them.
  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  std::uint8_t BitDepth() const { return FBitDepth; }
  // The cast is unchecked; use ColorTypeValue to see or report the stored byte itself.
  TPngColorType ColorType() const { return static_cast<TPngColorType>(FColorType); }
  std::uint8_t ColorTypeValue() const { return FColorType; }
  std::uint8_t CompressionMethod() const { return FCompressionMethod; }
  std::uint8_t FilterMethod() const { return FFilterMethod; }
  std::uint8_t InterlaceMethod() const { return FInterlaceMethod; }

  // For the encoder, which describes the image it writes.
  void Describe(std::int32_t width, std::int32_t height, std::uint8_t bitDepth, TPngColorType colorType);
  // Assigns a fresh header into this same object, so pointers held by the dependent chunks stay
  // valid and see the defaults: 0 x 0, 8-bit true colour, not interlaced.
  void ResetToDefaults() { *this = TChunkPngImageHeader(); }
  // ResetToDefaults relies on this assignment.
  TChunkPngImageHeader& operator=(const TChunkPngImageHeader&) = default;
  TChunkPngImageHeader(const TChunkPngImageHeader&) = default;

 protected:
  // Two 4-byte sizes and five single bytes: 2 * 4 + 5 = 13.
  std::size_t MinimumDataSize() const override { return 13; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::uint8_t FBitDepth = 8;
  // The code of TPngColorType::TrueColor, held as a byte so that a code without an enumerator can
  // still be reported.
  std::uint8_t FColorType = 2;
  std::uint8_t FCompressionMethod = 0;
  std::uint8_t FFilterMethod = fmAdaptiveFilter;
  std::uint8_t FInterlaceMethod = imNone;
};

// Chunks whose layout depends on the image's colour type.
class TCustomChunkPngWithHeader : public TCustomChunkPng {
 public:
  // Dereferences without a check, which is sound because the constructor refuses a missing header.
  const TChunkPngImageHeader& Header() const { return *FHeader; }
  // The empty default suits a subclass that consults Header() afresh each time. One that stores
  // something derived from the colour type has to override this and recompute it.
  virtual void HeaderChanged() {}

 protected:
  // Refuses a missing header: "The provided header is not valid!".
  TCustomChunkPngWithHeader(const TChunkName& name, const TChunkPngImageHeader* header);

 private:
  // Not owned. The header has to live at least as long as this chunk, and changes made to it show
  // through here at once.
  const TChunkPngImageHeader* FHeader;
};

// One palette entry in the stream's order: red, green, blue. BuildPngMappingTable reverses the
// order when it makes pixels.
struct TRGB24 {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRGB24&, const TRGB24&) = default;
};

// The colours that palette images index into. BuildPngMappingTable walks them from 0 to Count() -
// 1 and leaves higher indexes opaque black.
class TChunkPngPalette final : public TCustomChunkPng {
 public:
  // The most entries an 8-bit index can address; smaller depths reach fewer, for example 16 at 4
  // bits.
  static constexpr std::size_t MaximumCount = 256;
  TChunkPngPalette() : TCustomChunkPng(ChunkNameOf("PLTE")) {}

  std::size_t Count() const { return FEntries.size(); }
  void SetCount(std::size_t count);
  // The reference points into FEntries, so it must not be kept across a change of the count.
  const TRGB24& Entry(std::size_t index) const;
  void SetEntry(std::size_t index, TRGB24 color);

 protected:
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::vector<TRGB24> FEntries;
};

// One piece of the compressed image. In PNG the IDAT chunks together form a single zlib stream, so
// a piece need not be decompressible alone; the pieces have to be joined in file order first.
class TChunkPngImageData final : public TCustomChunkPng {
 public:
  TChunkPngImageData() : TCustomChunkPng(ChunkNameOf("IDAT")) {}
  const std::vector<std::uint8_t>& Data() const { return FData; }
  // Taken by value and moved, so a caller that passes its buffer with std::move avoids a copy.
  void SetData(std::vector<std::uint8_t> data) { FData = std::move(data); }

 protected:
  // Copies the bytes, since a span does not own what it views. Empty data is accepted and gives an
  // empty chunk.
  void ReadChunkData(std::span<const std::uint8_t> data) override { FData.assign(data.begin(), data.end()); }
  // Replaces whatever the output held instead of appending to it.
  void WriteData(std::vector<std::uint8_t>& data) const override { data = FData; }

 private:
  std::vector<std::uint8_t> FData;
};

// A gamma of 1/2.2 is stored as 45455. The decoder treats a value of 0 like an absent chunk and
// leaves the samples uncorrected.
class TChunkPngGamma final : public TCustomChunkPng {
 public:
  TChunkPngGamma() : TCustomChunkPng(ChunkNameOf("gAMA")) {}
  std::uint32_t Gamma() const { return FGamma; }  // gamma x 100000
  void SetGamma(std::uint32_t gamma) { FGamma = gamma; }

 protected:
  std::size_t MinimumDataSize() const override { return 4; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::uint32_t FGamma = 0;
};

// Holds one of three layouts, chosen by the header's colour type: a grey sample, three colour
// samples, or a list of alpha bytes for palette entries. The accessors do not check which applies,
// so callers look at the colour type first.
class TChunkPngTransparency final : public TCustomChunkPngWithHeader {
 public:
  explicit TChunkPngTransparency(const TChunkPngImageHeader* header)
      : TCustomChunkPngWithHeader(ChunkNameOf("tRNS"), header) {}
  std::uint16_t GraySampleValue() const { return FSamples[0]; }
  const std::array<std::uint16_t, 3>& ColorSamples() const { return FSamples; }
  const std::vector<std::uint8_t>& PaletteAlpha() const { return FPaletteAlpha; }

 protected:
  // Computed and not constant, because the shortest valid data differs between the layouts.
  std::size_t MinimumDataSize() const override;
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  // A colour type without a transparency layout: "Wrong transparency format".
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::array<std::uint16_t, 3> FSamples = {};
  // In PNG this list may be shorter than the palette; entries beyond its end count as opaque.
  // Check its size before indexing.
  std::vector<std::uint8_t> FPaletteAlpha;
};

// Eight 4-byte values, each a coordinate times 100000, so 0.3127 is 31270.
class TChunkPngPrimaryChromaticities final : public TCustomChunkPng {
 public:
  // The order is that of the values in the stream and doubles as the index into FValues, so it
  // must not be rearranged.
  enum TValue { WhiteX, WhiteY, RedX, RedY, GreenX, GreenY, BlueX, BlueY };
  TChunkPngPrimaryChromaticities() : TCustomChunkPng(ChunkNameOf("cHRM")) {}
  std::uint32_t Value(TValue value) const { return FValues[value]; }  // x 100000

 protected:
  // 8 values * 4 bytes.
  std::size_t MinimumDataSize() const override { return 32; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::array<std::uint32_t, 8> FValues = {};
};

class TChunkPngStandardColorSpaceRGB final : public TCustomChunkPng {
 public:
  TChunkPngStandardColorSpaceRGB() : TCustomChunkPng(ChunkNameOf("sRGB")) {}
  std::uint8_t RenderingIntent() const { return FRenderingIntent; }

 protected:
  std::size_t MinimumDataSize() const override { return 1; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::uint8_t FRenderingIntent = 0;
};

// Keyword-like fields hold at most this many bytes.
inline constexpr std::size_t PngKeywordLength = 80;
inline constexpr std::size_t PngLanguageTagLength = 10;

// A keyword, a compression method byte and compressed data: the layout
// shared by the ICC profile and the compressed text.
class TCustomChunkPngCompressedKeyword : public TCustomChunkPng {
 public:
  const std::string& Keyword() const { return FKeyword; }
  std::uint8_t CompressionMethod() const { return FCompressionMethod; }
  const std::vector<std::uint8_t>& CompressedData() const { return FCompressedData; }

 protected:
  using TCustomChunkPng::TCustomChunkPng;
  // The keyword ends at a zero byte, then comes the method byte, and the rest is compressed data.
  // No minimum length is declared, so the search for the terminator has to stop at the end of the
  // data.
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::string FKeyword;
  std::uint8_t FCompressionMethod = 0;
  // Held still compressed; whoever needs the content inflates it according to CompressionMethod().
  std::vector<std::uint8_t> FCompressedData;
};

// Differs from zTXt only in type code and accessor names; reading and writing are inherited.
class TChunkPngEmbeddedIccProfile final : public TCustomChunkPngCompressedKeyword {
 public:
  TChunkPngEmbeddedIccProfile() : TCustomChunkPngCompressedKeyword(ChunkNameOf("iCCP")) {}
  const std::string& ProfileName() const { return Keyword(); }
  const std::vector<std::uint8_t>& CompressedProfile() const { return CompressedData(); }
};

class TChunkPngSignificantBits final : public TCustomChunkPngWithHeader {
 public:
  explicit TChunkPngSignificantBits(const TChunkPngImageHeader* header)
      : TCustomChunkPngWithHeader(ChunkNameOf("sBIT"), header) {}
  // Per channel in the order of the colour type (grey or red, green, blue, alpha).
  std::span<const std::uint8_t> Bits() const { return {FBits.data(), FCount}; }

 protected:
  std::size_t MinimumDataSize() const override;
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  // Room for the widest case, red, green, blue and alpha. Only the first FCount entries are
  // meaningful, and Bits() exposes just those; it is empty until something is read. Its span views
  // this array, so it ends with the chunk.
  std::array<std::uint8_t, 4> FBits = {};
  std::size_t FCount = 0;
};

class TChunkPngBackgroundColor final : public TCustomChunkPngWithHeader {
 public:
  explicit TChunkPngBackgroundColor(const TChunkPngImageHeader* header)
      : TCustomChunkPngWithHeader(ChunkNameOf("bKGD"), header) {}
  // Grey, or red, green and blue, or the palette index in the first sample.
  const std::array<std::uint16_t, 3>& Samples() const { return FSamples; }

 protected:
  // Depends on the colour type: a palette index takes one byte, a grey sample two, and three
  // colour samples six.
  std::size_t MinimumDataSize() const override;
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::array<std::uint16_t, 3> FSamples = {};
};

class TChunkPngImageHistogram final : public TCustomChunkPng {
 public:
  TChunkPngImageHistogram() : TCustomChunkPng(ChunkNameOf("hIST")) {}

 protected:
  void ReadChunkData(std::span<const std::uint8_t>) override {}
  // "Not yet implemented".
  void WriteData(std::vector<std::uint8_t>& data) const override;
};

// The default of 1 by 1 with unit 0 describes square pixels of unknown size. With unit 1 the
// counts are per metre, so 96 dots per inch is about 3780.
class TChunkPngPhysicalPixelDimensions final : public TCustomChunkPng {
 public:
  TChunkPngPhysicalPixelDimensions() : TCustomChunkPng(ChunkNameOf("pHYs")) {}
  std::uint32_t PixelsPerUnitX() const { return FPixelsPerUnitX; }
  std::uint32_t PixelsPerUnitY() const { return FPixelsPerUnitY; }
  std::uint8_t Unit() const { return FUnit; }
  // The setters do not adjust each other: the unit decides whether X and Y are a density or only a
  // ratio, so keep all three consistent.
  void SetPixelsPerUnitX(std::uint32_t value) { FPixelsPerUnitX = value; }
  void SetPixelsPerUnitY(std::uint32_t value) { FPixelsPerUnitY = value; }
  void SetUnit(std::uint8_t unit) { FUnit = unit; }

 protected:
  // 4 + 4 + 1 bytes.
  std::size_t MinimumDataSize() const override { return 9; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::uint32_t FPixelsPerUnitX = 1;
  std::uint32_t FPixelsPerUnitY = 1;
  std::uint8_t FUnit = 0;
};

// Where the image sits on a page. The offsets are signed, so it may lie left of or above the
// origin.
class TChunkPngImageOffset final : public TCustomChunkPng {
 public:
  TChunkPngImageOffset() : TCustomChunkPng(ChunkNameOf("oFFs")) {}
  std::int32_t OffsetX() const { return FOffsetX; }
  std::int32_t OffsetY() const { return FOffsetY; }
  std::uint8_t Unit() const { return FUnit; }

 protected:
  std::size_t MinimumDataSize() const override { return 9; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::int32_t FOffsetX = 0;
  std::int32_t FOffsetY = 0;
  std::uint8_t FUnit = 0;
};

class TChunkPngPixelCalibrator final : public TCustomChunkPng {
 public:
  TChunkPngPixelCalibrator() : TCustomChunkPng(ChunkNameOf("pCAL")) {}
  const std::string& CalibratorName() const { return FCalibratorName; }
  // The index must be 0 or 1; it is not checked.
  std::int32_t OriginalZeroes(int index) const { return FOriginalZeroes[index]; }
  std::uint8_t EquationType() const { return FEquationType; }
  std::uint8_t ParameterCount() const { return FParameterCount; }
  const std::string& UnitName() const { return FUnitName; }

 protected:
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::string FCalibratorName;
  std::array<std::int32_t, 2> FOriginalZeroes = {};
  std::uint8_t FEquationType = 0;
  // Counts the parameters, whereas FParameters is one run of bytes whose size is unrelated to this
  // number.
  std::uint8_t FParameterCount = 0;
  std::string FUnitName;
  std::vector<std::uint8_t> FParameters;  // kept as read, so that writing loses nothing
};

class TChunkPngTime final : public TCustomChunkPng {
 public:
  TChunkPngTime() : TCustomChunkPng(ChunkNameOf("tIME")) {}
  std::uint16_t Year() const { return FYear; }
  std::uint8_t Month() const { return FFields[0]; }
  std::uint8_t Day() const { return FFields[1]; }
  std::uint8_t Hour() const { return FFields[2]; }
  std::uint8_t Minute() const { return FFields[3]; }
  std::uint8_t Second() const { return FFields[4]; }

 protected:
  // A 2-byte year and five single-byte fields.
  std::size_t MinimumDataSize() const override { return 7; }
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::uint16_t FYear = 0;
  // Month, day, hour, minute and second, in stream order; the accessors depend on these positions.
  // Before anything is read month and day are 0, which is no real date.
  std::array<std::uint8_t, 5> FFields = {};
};

// The default constructor serves reading, the one with arguments serves writing. In the stream a
// zero byte separates keyword and text, and the text runs to the end of the chunk without a
// terminator.
class TChunkPngTextChunk final : public TCustomChunkPng {
 public:
  TChunkPngTextChunk() : TCustomChunkPng(ChunkNameOf("tEXt")) {}
  TChunkPngTextChunk(std::string keyword, std::string text);
  const std::string& Keyword() const { return FKeyword; }
  const std::string& Text() const { return FText; }

 protected:
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::string FKeyword;
  std::string FText;
};

class TChunkPngCompressedTextChunk final : public TCustomChunkPngCompressedKeyword {
 public:
  TChunkPngCompressedTextChunk() : TCustomChunkPngCompressedKeyword(ChunkNameOf("zTXt")) {}
  const std::vector<std::uint8_t>& CompressedText() const { return CompressedData(); }
};

class TChunkPngInternationalTextChunk final : public TCustomChunkPng {
 public:
  TChunkPngInternationalTextChunk() : TCustomChunkPng(ChunkNameOf("iTXt")) {}
  const std::string& Keyword() const { return FKeyword; }
  std::uint8_t CompressionFlag() const { return FCompressionFlag; }
  std::uint8_t CompressionMethod() const { return FCompressionMethod; }
  const std::string& LanguageTag() const { return FLanguageTag; }
  const std::string& TranslatedKeyword() const { return FTranslatedKeyword; }
  const std::string& Text() const { return FText; }

 protected:
  void ReadChunkData(std::span<const std::uint8_t> data) override;
  // "Not yet implemented".
  void WriteData(std::vector<std::uint8_t>& data) const override;

 private:
  std::string FKeyword;
  std::uint8_t FCompressionFlag = 0;
  std::uint8_t FCompressionMethod = 0;
  std::string FLanguageTag;
  std::string FTranslatedKeyword;
  std::string FText;
};

class TUnknownPngChunk final : public TUnknownChunk {
 public:
  TUnknownPngChunk() : TUnknownChunk(PngChunkFlags) {}
};

// A registered chunk class: its type code and a factory.
struct TPngChunkClass {
  TChunkName Name;
  // Takes the header even for chunks that ignore it, so one signature serves all classes. The
  // header must outlive the chunk created.
  std::unique_ptr<TCustomChunk> (*Create)(const TChunkPngImageHeader* header);
};
// Compares the 4-byte type codes byte for byte; null when none matches.
const TPngChunkClass* FindPngChunkClass(const TChunkName& name);

// An owning list of chunks.
class TPngChunkList {
 public:
  // Takes ownership and appends, so the list keeps the order of the calls. The pointer is not
  // tested for null.
  void Add(std::unique_ptr<TCustomChunk> item) { FChunks.push_back(std::move(item)); }
  void Clear() { FChunks.clear(); }
  // Frees one chunk; a bad index raises "Chunk list is empty".
  void Delete(std::size_t index);
  // -1 when the chunk is not in the list.
  std::ptrdiff_t IndexOf(const TCustomChunk* item) const;
  void Remove(const TCustomChunk* item);
  std::size_t Count() const { return FChunks.size(); }
  // A bad index raises "Index out of bounds (%d)".
  TCustomChunk& Item(std::size_t index) const;

 private:
  // Holding pointers keeps each chunk at its address when the vector grows, which chunks pointing
  // at the header and callers holding a reference from Item rely on.
  std::vector<std::unique_ptr<TCustomChunk>> FChunks;
};
