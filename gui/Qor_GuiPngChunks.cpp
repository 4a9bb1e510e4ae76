// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPngChunks.h"

#include <algorithm>

#include "gui/Qor_GuiPngChunkData.h"

namespace {

// Turns the payload of each supported PNG chunk type into fields and back, through TPngDataReader
// and TPngDataWriter. ReadData checks the minimum size and then hands over to the ReadChunkData of
// the chunk type. The tRNS, sBIT and bKGD chunks take their layout from the colour type in the
// shared image header, so the header must be filled before they are read and must still have the
// same colour type when they are written. A static table maps chunk names to factories, and
// TPngChunkList keeps chunks in order.
bool BitDepthFits(std::uint8_t colorType, std::uint8_t bitDepth) {
  const auto oneOf = [bitDepth](std::initializer_list<std::uint8_t> depths) {
    return std::find(depths.begin(), depths.end(), bitDepth) != depths.end();
  };
  // The colour type is a raw byte from the stream, so the cast can give a value without an
  // enumerator. Of the known types, a palette image with 16 bits or a true colour image with 4 is
  // turned down.
  switch (static_cast<TPngColorType>(colorType)) {
    case TPngColorType::Grayscale: return oneOf({1, 2, 4, 8, 16});
    case TPngColorType::TrueColor:
    case TPngColorType::GrayscaleAlpha:
    case TPngColorType::TrueColorAlpha: return oneOf({8, 16});
    case TPngColorType::Palette: return oneOf({1, 2, 4, 8});
    default: return true;  // refused when decoding
  }
}

// Samples per pixel as sBIT lists them.
std::size_t SignificantBitsCount(TPngColorType colorType) {
  switch (colorType) {
    case TPngColorType::Grayscale: return 1;
    case TPngColorType::GrayscaleAlpha: return 2;
    case TPngColorType::TrueColor:
    // Palette images count three because sBIT describes the red, green and blue of the palette
    // entries, not the index stored per pixel.
    case TPngColorType::Palette: return 3;
    case TPngColorType::TrueColorAlpha: return 4;
  }
  // Reached for a colour type byte that matches no enumerator; sBIT then needs no data and copies
  // none.
  return 0;
}

// 16-bit samples of bKGD and tRNS: one grey, three colour, or none.
std::size_t SampleCount(TPngColorType colorType) {
  switch (colorType) {
    case TPngColorType::Grayscale:
    // Alpha adds no sample: a background has no alpha, so grey with alpha needs one value and true
    // colour with alpha three.
    case TPngColorType::GrayscaleAlpha: return 1;
    case TPngColorType::TrueColor:
    case TPngColorType::TrueColorAlpha: return 3;
    // Palette images land here as well, since their bKGD is a single index byte and their tRNS a
    // list of alpha bytes; both are handled apart from the 16-bit samples.
    default: return 0;
  }
}

template <class TChunk>
std::unique_ptr<TCustomChunk> Create(const TChunkPngImageHeader* header) {
  // Every factory takes the header so that all of them fit one function signature in the table.
  // The choice is made at compile time, so a chunk class needs only the constructor that its
  // branch calls. A null header makes the first branch throw and is ignored by the second.
  if constexpr (std::is_base_of_v<TCustomChunkPngWithHeader, TChunk>)
    return std::make_unique<TChunk>(header);
  else
    return std::make_unique<TChunk>();
}

// In registration order.
constexpr TPngChunkClass ChunkClasses[] = {
    {ChunkNameOf("IDAT"), Create<TChunkPngImageData>},
    {ChunkNameOf("PLTE"), Create<TChunkPngPalette>},
    {ChunkNameOf("gAMA"), Create<TChunkPngGamma>},
    {ChunkNameOf("sRGB"), Create<TChunkPngStandardColorSpaceRGB>},
    {ChunkNameOf("cHRM"), Create<TChunkPngPrimaryChromaticities>},
    {ChunkNameOf("tIME"), Create<TChunkPngTime>},
    {ChunkNameOf("tRNS"), Create<TChunkPngTransparency>},
    {ChunkNameOf("iCCP"), Create<TChunkPngEmbeddedIccProfile>},
    {ChunkNameOf("pHYs"), Create<TChunkPngPhysicalPixelDimensions>},
    {ChunkNameOf("tEXt"), Create<TChunkPngTextChunk>},
    {ChunkNameOf("zTXt"), Create<TChunkPngCompressedTextChunk>},
    {ChunkNameOf("iTXt"), Create<TChunkPngInternationalTextChunk>},
    {ChunkNameOf("hIST"), Create<TChunkPngImageHistogram>},
    {ChunkNameOf("bKGD"), Create<TChunkPngBackgroundColor>},
    {ChunkNameOf("sBIT"), Create<TChunkPngSignificantBits>},
    {ChunkNameOf("oFFs"), Create<TChunkPngImageOffset>},
    {ChunkNameOf("pCAL"), Create<TChunkPngPixelCalibrator>},
};

}  // namespace

// The minimum can depend on the header's colour type, so it is asked for on each read. Code in
// ReadChunkData that indexes or copies the span directly relies on this check. Longer data is let
// through, and chunks with fixed fields ignore the surplus.
void TCustomChunkPng::ReadData(std::span<const std::uint8_t> data) {
  if (data.size() < MinimumDataSize()) throw EPngError("Chunk size too small!");
  ReadChunkData(data);
}

// --- IHDR

void TChunkPngImageHeader::Describe(std::int32_t width, std::int32_t height, std::uint8_t bitDepth,
                                    TPngColorType colorType) {
  // Nothing is validated here, unlike in ReadChunkData: the caller has to pass a bit depth that
  // fits the colour type. The compression, filter and interlace values set below are ones that
  // reading accepts.
  FWidth = width;
  FHeight = height;
  FBitDepth = bitDepth;
  FColorType = static_cast<std::uint8_t>(colorType);
  FCompressionMethod = 0;
  FFilterMethod = fmAdaptiveFilter;
  FInterlaceMethod = imNone;
}

void TChunkPngImageHeader::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  FWidth = reader.Integer();
  FHeight = reader.Integer();
  FBitDepth = reader.Byte();
  FColorType = reader.Byte();
  FCompressionMethod = reader.Byte();
  FFilterMethod = reader.Byte();
  FInterlaceMethod = reader.Byte();
  // The checks run after all fields have been stored, so after an exception the header holds the
  // refused values. The colour type must be known before the bit depth can be judged.
  if (!BitDepthFits(FColorType, FBitDepth)) throw EPngError("Wrong Bitdepth");
  if (FCompressionMethod != 0) throw EPngError("Unsupported compression method");
  if (FFilterMethod != fmAdaptiveFilter) throw EPngError("Unsupported filter method");
  if (FInterlaceMethod > imAdam7) throw EPngError("Unsupported interlace method");
}

void TChunkPngImageHeader::WriteData(std::vector<std::uint8_t>& data) const {
  // The writer clears the vector when it is constructed, so WriteData replaces earlier contents
  // instead of appending to them. The fields must follow in the same order as in ReadChunkData.
  TPngDataWriter writer(data);
  writer.Integer(FWidth);
  writer.Integer(FHeight);
  writer.Byte(FBitDepth);
  writer.Byte(FColorType);
  writer.Byte(FCompressionMethod);
  writer.Byte(FFilterMethod);
  writer.Byte(FInterlaceMethod);
}

TCustomChunkPngWithHeader::TCustomChunkPngWithHeader(const TChunkName& name, const TChunkPngImageHeader* header)
    : TCustomChunkPng(name), FHeader(header) {
  // The chunk looks at the header again on later reads and writes, so the header has to outlive
  // the chunk.
  if (!header) throw EPngError("The provided header is not valid!");
}

// --- PLTE

void TChunkPngPalette::SetCount(std::size_t count) {
  // Checked before resizing, so a refused count leaves the palette as it was. Growing adds default
  // entries and shrinking drops the last ones.
  if (count > MaximumCount) throw EPngError("Palette is limited to 256 entries");
  FEntries.resize(count);
}

// The reference points into the palette's own storage; changing the count or reading a new palette
// can invalidate it.
const TRGB24& TChunkPngPalette::Entry(std::size_t index) const {
  if (index >= FEntries.size()) throw EPngError(FormatText("Index out of bounds (%d)", static_cast<int>(index)));
  return FEntries[index];
}

void TChunkPngPalette::SetEntry(std::size_t index, TRGB24 color) {
  if (index >= FEntries.size()) throw EPngError(FormatText("Index out of bounds (%d)", static_cast<int>(index)));
  FEntries[index] = color;
}

void TChunkPngPalette::ReadChunkData(std::span<const std::uint8_t> data) {
  // Three bytes make one entry: 768 bytes give 256 entries, 770 fail here, and 771 pass here but
  // fail in SetCount with 257. Empty data gives an empty palette.
  if (data.size() % 3 != 0) throw EPngError("Palette is incomplete");
  SetCount(data.size() / 3);
  for (std::size_t index = 0; index < FEntries.size(); ++index)
    FEntries[index] = {data[3 * index], data[3 * index + 1], data[3 * index + 2]};
}

void TChunkPngPalette::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  // The temporary list lives until the end of the statement, long enough for Bytes to copy from
  // it.
  for (const TRGB24& entry : FEntries) writer.Bytes(std::initializer_list<std::uint8_t>{entry.R, entry.G, entry.B});
}

// --- gAMA

void TChunkPngGamma::ReadChunkData(std::span<const std::uint8_t> data) { FGamma = TPngDataReader(data).Cardinal(); }

// Four bytes, big-endian like every multi-byte field in PNG; the value is written unscaled.
void TChunkPngGamma::WriteData(std::vector<std::uint8_t>& data) const { TPngDataWriter(data).Cardinal(FGamma); }

// --- tRNS

std::size_t TChunkPngTransparency::MinimumDataSize() const { return 2 * SampleCount(Header().ColorType()); }

void TChunkPngTransparency::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  switch (Header().ColorType()) {
    // A single grey level or one RGB colour marks the transparent pixels here, whereas a palette
    // image has one alpha byte per entry.
    case TPngColorType::Grayscale:
      FSamples[0] = reader.Word();
      break;
    case TPngColorType::TrueColor:
      for (std::uint16_t& sample : FSamples) sample = reader.Word();
      break;
    case TPngColorType::Palette: {
      const std::span<const std::uint8_t> alpha = reader.Rest();
      // Bytes beyond the largest possible palette are dropped. A list shorter than the palette is
      // valid in PNG, where the entries without an alpha byte are opaque, so its length must be
      // kept as read.
      FPaletteAlpha.assign(alpha.begin(), alpha.begin() + std::min(alpha.size(), TChunkPngPalette::MaximumCount));
      break;
    }
    default:
      break;  // no layout: stored as nothing
  }
}

void TChunkPngTransparency::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  switch (Header().ColorType()) {
    case TPngColorType::Grayscale:
      writer.Word(FSamples[0]);
      break;
    case TPngColorType::TrueColor:
      for (std::uint16_t sample : FSamples) writer.Word(sample);
      break;
    case TPngColorType::Palette:
      writer.Bytes(FPaletteAlpha);
      break;
    default:
      // Reading a tRNS chunk passes quietly for colour types without a layout, but writing one
      // throws, because there is no form in which to write it.
      throw EPngError("Wrong transparency format");
  }
}

// --- cHRM

void TChunkPngPrimaryChromaticities::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  // The size of FValues decides how many values are read, and the chunk order is the array order;
  // WriteData depends on the same order.
  for (std::uint32_t& value : FValues) value = reader.Cardinal();
}

void TChunkPngPrimaryChromaticities::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  for (std::uint32_t value : FValues) writer.Cardinal(value);
}

// --- sRGB

void TChunkPngStandardColorSpaceRGB::ReadChunkData(std::span<const std::uint8_t> data) {
  // The intent is kept as the raw byte, so a value outside the known intents is written back
  // unchanged.
  FRenderingIntent = TPngDataReader(data).Byte();
}

void TChunkPngStandardColorSpaceRGB::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter(data).Byte(FRenderingIntent);
}

// --- iCCP and zTXt

void TCustomChunkPngCompressedKeyword::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  // A longer keyword is cut, but the reader still moves past all of it and its zero, so the method
  // byte is found in the right place.
  FKeyword = reader.Text(PngKeywordLength);
  // Data that ends after the keyword gives method 0 and an empty block instead of an exception.
  FCompressionMethod = reader.ByteOr(0);
  const std::span<const std::uint8_t> compressed = reader.Rest();
  // The block stays compressed, and WriteData puts it back byte for byte.
  FCompressedData.assign(compressed.begin(), compressed.end());
}

void TCustomChunkPngCompressedKeyword::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.TerminatedText(FKeyword);
  writer.Byte(FCompressionMethod);
  writer.Bytes(FCompressedData);
}

// --- sBIT

std::size_t TChunkPngSignificantBits::MinimumDataSize() const { return SignificantBitsCount(Header().ColorType()); }

void TChunkPngSignificantBits::ReadChunkData(std::span<const std::uint8_t> data) {
  FCount = SignificantBitsCount(Header().ColorType());
  // This copy bypasses the reader and its bounds check. It is covered by ReadData, where
  // MinimumDataSize uses the same count: true colour with alpha needs 4 bytes, so 3 never get
  // here.
  std::copy_n(data.begin(), FCount, FBits.begin());
}

void TChunkPngSignificantBits::WriteData(std::vector<std::uint8_t>& data) const { TPngDataWriter(data).Bytes(Bits()); }

// --- bKGD

std::size_t TChunkPngBackgroundColor::MinimumDataSize() const {
  // A palette index takes 1 byte, grey 2 bytes and a colour 6, whatever the bit depth of the
  // image.
  return Header().ColorType() == TPngColorType::Palette ? 1 : 2 * SampleCount(Header().ColorType());
}

void TChunkPngBackgroundColor::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  if (Header().ColorType() == TPngColorType::Palette) {
    // The palette index shares the first 16-bit sample with the grey level, so the colour type
    // decides what FSamples[0] means.
    FSamples[0] = reader.Byte();
    return;
  }
  for (std::size_t index = 0; index < SampleCount(Header().ColorType()); ++index) FSamples[index] = reader.Word();
}

void TChunkPngBackgroundColor::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  // An index that was read from a byte fits in a byte again, so the narrowing loses nothing.
  if (Header().ColorType() == TPngColorType::Palette) return writer.Byte(static_cast<std::uint8_t>(FSamples[0]));
  for (std::size_t index = 0; index < SampleCount(Header().ColorType()); ++index) writer.Word(FSamples[index]);
}

// --- hIST

void TChunkPngImageHistogram::WriteData(std::vector<std::uint8_t>&) const { throw EPngError("Not yet implemented"); }

// --- pHYs

void TChunkPngPhysicalPixelDimensions::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  // Both densities are unsigned, unlike the offsets in oFFs, and the unit byte that follows
  // applies to both.
  FPixelsPerUnitX = reader.Cardinal();
  FPixelsPerUnitY = reader.Cardinal();
  FUnit = reader.Byte();
}

void TChunkPngPhysicalPixelDimensions::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.Cardinal(FPixelsPerUnitX);
  writer.Cardinal(FPixelsPerUnitY);
  writer.Byte(FUnit);
}

// --- oFFs

void TChunkPngImageOffset::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  // Offsets are signed: the bytes FF FF FF FF mean -1.
  FOffsetX = reader.Integer();
  FOffsetY = reader.Integer();
  FUnit = reader.Byte();
}

void TChunkPngImageOffset::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.Integer(FOffsetX);
  writer.Integer(FOffsetY);
  writer.Byte(FUnit);
}

// --- pCAL

void TChunkPngPixelCalibrator::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  FCalibratorName = reader.Text(PngKeywordLength);
  for (std::int32_t& zero : FOriginalZeroes) zero = reader.Integer();
  FEquationType = reader.Byte();
  FParameterCount = reader.Byte();
  // The limit is the size of the whole chunk, so the unit name is never cut. If no zero follows
  // it, it runs to the end of the data and the parameters come out empty.
  FUnitName = reader.Text(data.size());
  const std::span<const std::uint8_t> parameters = reader.Rest();
  // The parameters stay one raw block, not split into FParameterCount texts; the count is simply
  // the byte from the chunk.
  FParameters.assign(parameters.begin(), parameters.end());
}

void TChunkPngPixelCalibrator::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.TerminatedText(FCalibratorName);
  for (std::int32_t zero : FOriginalZeroes) writer.Integer(zero);
  writer.Byte(FEquationType);
  writer.Byte(FParameterCount);
  writer.Text(FUnitName);
  // The zero only separates the unit name from the parameters. Without parameters a unit of "mm"
  // ends the chunk as two bytes, which reads back the same because Text also stops at the end of
  // the data.
  if (!FParameters.empty()) {
    writer.Byte(0);
    writer.Bytes(FParameters);
  }
}

// --- tIME

void TChunkPngTime::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  // The year takes two bytes, high byte first: 2024 is 07 E8. The fields after it are one byte
  // each and are written back in the same order.
  FYear = reader.Word();
  for (std::uint8_t& field : FFields) field = reader.Byte();
}

void TChunkPngTime::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.Word(FYear);
  writer.Bytes(FFields);
}

// --- tEXt

TChunkPngTextChunk::TChunkPngTextChunk(std::string keyword, std::string text) : TChunkPngTextChunk() {
  FKeyword = std::move(keyword);
  // Taking the smaller size means resize can only shorten the keyword, never pad it with zeros.
  // The limit is the one used on reading, so a keyword cut here is not cut again when the chunk is
  // read back.
  FKeyword.resize(std::min(FKeyword.size(), PngKeywordLength));
  FText = std::move(text);
}

void TChunkPngTextChunk::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  FKeyword = reader.Text(PngKeywordLength);
  const std::span<const std::uint8_t> text = reader.Rest();
  // The text has no terminator and takes all remaining bytes, even zeros; only the keyword needs
  // one, to mark where the text begins.
  FText.assign(text.begin(), text.end());
}

void TChunkPngTextChunk::WriteData(std::vector<std::uint8_t>& data) const {
  TPngDataWriter writer(data);
  writer.TerminatedText(FKeyword);
  writer.Text(FText);
}

// --- iTXt

void TChunkPngInternationalTextChunk::ReadChunkData(std::span<const std::uint8_t> data) {
  TPngDataReader reader(data);
  FKeyword = reader.Text(PngKeywordLength);
  // Data that ends early leaves both compression bytes at 0 and the later texts empty, without an
  // exception.
  FCompressionFlag = reader.ByteOr(0);
  FCompressionMethod = reader.ByteOr(0);
  FLanguageTag = reader.Text(PngLanguageTagLength);
  FTranslatedKeyword = reader.Text(data.size());
  const std::span<const std::uint8_t> text = reader.Rest();
  // The text is stored as it stands in the chunk, so when the compression flag is set these bytes
  // are still compressed.
  FText.assign(text.begin(), text.end());
}

void TChunkPngInternationalTextChunk::WriteData(std::vector<std::uint8_t>&) const {
  throw EPngError("Not yet implemented");
}

// --- registry and list

const TPngChunkClass* FindPngChunkClass(const TChunkName& name) {
  // The result points into the static table and stays valid for the whole run of the program. IHDR
  // and IEND have no entry, so asking for them gives null, as for an unknown name.
  for (const TPngChunkClass& chunkClass : ChunkClasses)
    if (chunkClass.Name == name) return &chunkClass;
  return nullptr;
}

// Throws for any index past the end, not only for an empty list. Later chunks move down by one, so
// a loop that deletes must not advance after a deletion.
void TPngChunkList::Delete(std::size_t index) {
  if (index >= FChunks.size()) throw EPngError("Chunk list is empty");
  FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(index));
}

std::ptrdiff_t TPngChunkList::IndexOf(const TCustomChunk* item) const {
  // Compares addresses, not contents: an equal chunk held elsewhere is not found.
  const auto found = std::find_if(FChunks.begin(), FChunks.end(), [item](const auto& chunk) { return chunk.get() == item; });
  return found == FChunks.end() ? -1 : found - FChunks.begin();
}

void TPngChunkList::Remove(const TCustomChunk* item) {
  // An item that is not in the list is ignored, whereas Delete throws for a bad index.
  const std::ptrdiff_t index = IndexOf(item);
  if (index >= 0) FChunks.erase(FChunks.begin() + index);
}

// A const list still hands out a chunk that can be changed; const protects the list itself, not
// its chunks.
TCustomChunk& TPngChunkList::Item(std::size_t index) const {
  if (index >= FChunks.size()) throw EPngError(FormatText("Index out of bounds (%d)", static_cast<int>(index)));
  return *FChunks[index];
}
