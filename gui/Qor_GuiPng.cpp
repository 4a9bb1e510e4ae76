// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPng.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>

#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPngCoder.h"
#include "gui/Qor_GuiPngCrc.h"
#include "gui/Qor_GuiPngZlib.h"
#include "gui/Qor_GuiStreams.h"

namespace {

// Reads and writes PNG images as a set of chunks, and converts them to and from pixel maps.
// Loading checks the signature, takes IHDR first and sorts each later chunk into its own slot, the
// image data list or the list of additional chunks. The image data stays compressed there until
// AssignTo inflates and decodes it; Assign goes the other way, encoding and deflating the pixels
// into one new data chunk. Chunk objects may be given a pointer to FImageHeader when they are
// created, so the header object is refilled in place and not replaced.
constexpr std::array<std::uint8_t, 8> Signature = {137, 80, 78, 71, 13, 10, 26, 10};
// CanLoad compares only this many leading bytes; LoadFromStream insists on all eight.
constexpr std::size_t SignaturePrefixSize = 4;
constexpr std::uint32_t LargestChunkLength = 0x7FFFFFFFu;
constexpr std::uint32_t EmptyEndCrc = 0xAE426082u;
constexpr std::size_t CrcSize = 4;
// Deflate turns no byte into more than about 1032 bytes: image data that
// would need more cannot be in the stream, and nothing is allocated for it.
constexpr std::uint64_t LargestDeflateRatio = 1032;

constexpr TChunkName ImageHeaderName = ChunkNameOf("IHDR");
constexpr TChunkName ImageEndName = ChunkNameOf("IEND");

const char* NotValid = "Not a valid PNG file";

bool IsChunkName(const TChunkName& name) {
  // The cast matters because std::isalpha is undefined for negative values, which a plain char
  // from a damaged file can hold.
  return std::all_of(name.begin(), name.end(), [](char letter) { return std::isalpha(static_cast<unsigned char>(letter)); });
}

std::uint32_t ReadBigEndian32(std::istream& stream) {
  std::uint8_t bytes[4];
  ReadExact(stream, bytes, sizeof(bytes));
  return LoadBigEndian32(bytes);
}

TChunkName ReadName(std::istream& stream) {
  TChunkName name;
  ReadExact(stream, name.data(), name.size());
  return name;
}

// A chunk whose length, type, data and CRC do not all fit into what is left
// of the stream is refused.
std::uint32_t ReadChunkLength(std::istream& stream) {
  constexpr std::uint64_t TypeAndCrc = sizeof(std::uint32_t) + CrcSize;
  // Twelve bytes is the smallest chunk: length, type and CRC. Having them here also keeps the
  // unsigned subtraction below from wrapping: with 20 bytes left, 16 remain after the length is
  // read, so the data may take at most 8.
  if (RemainingBytes(stream) < sizeof(std::uint32_t) + TypeAndCrc) throw EPngError(NotValid);
  const std::uint32_t length = ReadBigEndian32(stream);
  if (length > LargestChunkLength || length > RemainingBytes(stream) - TypeAndCrc) throw EPngError(NotValid);
  return length;
}

// The chunk as its class reads it: the 8 header bytes and the data, whose
// CRC is checked first, so that a damaged chunk reports "CRC Error".
std::vector<std::uint8_t> ReadChunkImage(std::istream& stream, std::uint32_t length, const TChunkName& name) {
  // The length has already been held against the rest of the stream by ReadChunkLength, so a
  // forged huge value cannot cause a huge allocation.
  std::vector<std::uint8_t> image(ChunkHeaderSize + length);
  StoreBigEndian32(image.data(), length);
  std::memcpy(image.data() + 4, name.data(), name.size());
  ReadExact(stream, image.data() + ChunkHeaderSize, length);
  // A PNG CRC covers the type and the data but not the length, so the first 4 bytes are skipped.
  const std::uint32_t crc = PngCrc::Of(std::span(image).subspan(4));
  if (ReadBigEndian32(stream) != crc) throw EPngError("CRC Error");
  return image;
}

void WriteChunk(std::ostream& stream, const TCustomChunk& chunk) {
  const std::vector<std::uint8_t> data = chunk.DataBytes();
  std::uint8_t header[ChunkHeaderSize];
  StoreBigEndian32(header, static_cast<std::uint32_t>(data.size()));
  std::memcpy(header + 4, chunk.ChunkName().data(), chunk.ChunkName().size());
  // The CRC is carried from the type on into the data, which gives the same value as one pass over
  // both without joining them in a buffer.
  std::uint32_t crc = PngCrc::Update(PngCrc::Begin(), std::span(header).subspan(4));
  crc = PngCrc::End(PngCrc::Update(crc, data));
  std::uint8_t trailer[CrcSize];
  StoreBigEndian32(trailer, crc);
  WriteExact(stream, header, sizeof(header));
  WriteExact(stream, data.data(), data.size());
  WriteExact(stream, trailer, sizeof(trailer));
}

// A chunk the image holds at most one of; it is read before it is refused
// as a second one.
template <class TChunk, class... TArguments>
void LoadSingleChunk(std::unique_ptr<TChunk>& slot, std::span<const std::uint8_t> image, const char* duplicateMessage,
                     TArguments... arguments) {
  auto chunk = std::make_unique<TChunk>(arguments...);
  chunk->LoadFromBytes(image);
  if (slot) throw EPngError(duplicateMessage);
  // The slot is filled only after the chunk has loaded, so a chunk that throws while loading never
  // ends up in it.
  slot = std::move(chunk);
}

// The cast is unchecked: the decoder hands back the object given to DecodeToScanline, which must
// therefore be a TGuiCustomPixelMap.
TPixel32* ScanLineOf(TObject* bitmap, std::int32_t y) { return static_cast<TGuiCustomPixelMap*>(bitmap)->ScanLine(y); }

// Refuses what cannot be decoded before anything is allocated for it.
std::uint64_t CheckDecodable(const TChunkPngImageHeader& header, std::uint64_t compressedSize) {
  if (header.CompressionMethod() != 0) throw EPngError("Compression method not supported!");
  const std::uint64_t required = PngImageDataSize(header);
  // Dividing avoids the overflow that multiplying the compressed size could cause, and rounding
  // down favours the file. If 1032000 bytes are required, 1000 compressed bytes pass and 999 are
  // refused.
  if (required / LargestDeflateRatio > compressedSize) throw Exception("Data not complete");
  return required;
}

}  // namespace

// The header exists from construction on, and Reset only returns it to its defaults, so the other
// methods use it without a null test.
TPortableNetworkGraphic::TPortableNetworkGraphic() : FImageHeader(std::make_unique<TChunkPngImageHeader>()) {}

bool TPortableNetworkGraphic::CanLoad(std::istream& stream) {
  const auto position = stream.tellg();
  // tellg gives -1 on a stream that has failed or cannot tell its position; such a stream counts
  // as not being a PNG.
  if (position < 0 || RemainingBytes(stream) < SignaturePrefixSize) {
    stream.clear();
    return false;
  }
  std::uint8_t prefix[SignaturePrefixSize];
  stream.read(reinterpret_cast<char*>(prefix), sizeof(prefix));
  // The state is cleared before seeking because seekg does nothing on a failed stream, and the
  // next format must find the position unchanged.
  stream.clear();
  stream.seekg(position);
  return std::equal(std::begin(prefix), std::end(prefix), Signature.begin());
}

bool TPortableNetworkGraphic::CanHandleExtension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char letter) { return std::tolower(letter); });
  // Any text that contains "png" in either case matches, so "png", ".PNG" and a whole file name
  // such as "a.png" are all accepted.
  return lower.find("png") != std::string::npos;
}

// Drops every chunk but leaves FCompressionLevel alone, since that is a setting and not part of
// the loaded file.
void TPortableNetworkGraphic::Reset() {
  FDataChunkList.Clear();
  FAdditionalChunkList.Clear();
  FImageHeader->ResetToDefaults();
  FPaletteChunk.reset();
  FGammaChunk.reset();
  FTimeChunk.reset();
  FSignificantBits.reset();
  FPhysicalDimensions.reset();
  FChromaChunk.reset();
}

// The old image is dropped before the first byte is checked, so after an exception the object
// holds only what was read up to that point.
void TPortableNetworkGraphic::LoadFromStream(std::istream& stream) {
  Reset();
  if (RemainingBytes(stream) < Signature.size()) throw EPngError(NotValid);
  std::array<std::uint8_t, Signature.size()> signature;
  ReadExact(stream, signature.data(), signature.size());
  if (signature != Signature) throw EPngError(NotValid);

  // IHDR must come first, as the chunks after it may be created with a pointer to the header and
  // read with its help.
  const std::uint32_t headerLength = ReadChunkLength(stream);
  if (ReadName(stream) != ImageHeaderName) throw EPngError(NotValid);
  FImageHeader->LoadFromBytes(ReadChunkImage(stream, headerLength, ImageHeaderName));

  // Running out of bytes exactly between two chunks also ends the load without an error; a partial
  // chunk is refused by ReadChunkLength.
  while (RemainingBytes(stream) > 0) {
    const std::uint32_t length = ReadChunkLength(stream);
    const TChunkName name = ReadName(stream);
    if (name == ImageEndName) {
      // An IEND chunk has no data, so its CRC is a constant and is compared without being
      // computed.
      if (ReadBigEndian32(stream) != EmptyEndCrc) throw EPngError("CRC Error");
      return;  // bytes after the end are not looked at
    }
    ReadChunk(stream, length, name);
  }
}

void TPortableNetworkGraphic::ReadChunk(std::istream& stream, std::uint32_t length, const TChunkName& name) {
  // IHDR has been read by LoadFromStream, so another one here is a second header and is refused,
  // as is a type that is not four letters.
  if (name == ImageHeaderName || !IsChunkName(name)) throw EPngError(NotValid);
  const std::vector<std::uint8_t> image = ReadChunkImage(stream, length, name);
  const std::string_view type = ChunkNameText(name);
  if (type == "gAMA") return LoadSingleChunk(FGammaChunk, image, "Gamma chunk defined twice!");
  if (type == "cHRM") return LoadSingleChunk(FChromaChunk, image, "Primary chromaticities chunk defined twice!");
  if (type == "tIME") return LoadSingleChunk(FTimeChunk, image, "Time chunk appears twice!");
  if (type == "sBIT")
    return LoadSingleChunk(FSignificantBits, image, "Several significant bits chunks found", FImageHeader.get());
  if (type == "pHYs")
    return LoadSingleChunk(FPhysicalDimensions, image, "Several physical pixel dimenson chunks found");
  if (type == "PLTE") return LoadSingleChunk(FPaletteChunk, image, "Palette chunk defined twice!");
  // Types without a slot of their own go through the registry. One unknown there is kept as a
  // TUnknownPngChunk, so SaveToStream can write it back.
  const TPngChunkClass* chunkClass = FindPngChunkClass(name);
  std::unique_ptr<TCustomChunk> chunk =
      chunkClass ? chunkClass->Create(FImageHeader.get()) : std::make_unique<TUnknownPngChunk>();
  chunk->LoadFromBytes(image);
  // The registry makes image data chunks, which have a list of their own.
  (type == "IDAT" ? FDataChunkList : FAdditionalChunkList).Add(std::move(chunk));
}

void TPortableNetworkGraphic::SaveToStream(std::ostream& stream) const {
  WriteExact(stream, Signature.data(), Signature.size());
  WriteChunk(stream, *FImageHeader);
  // The order matters to PNG: sBIT, gAMA and cHRM must precede PLTE, and pHYs must precede the
  // image data. Slots that were never filled are skipped.
  const TCustomChunk* const singles[] = {FPhysicalDimensions.get(), FSignificantBits.get(), FGammaChunk.get(),
                                         FChromaChunk.get(), FPaletteChunk.get(), FTimeChunk.get()};
  for (const TCustomChunk* chunk : singles)
    if (chunk) WriteChunk(stream, *chunk);
  // Additional chunks go between the palette and the image data because tRNS, bKGD and hIST are
  // valid only there.
  for (std::size_t index = 0; index < FAdditionalChunkList.Count(); ++index)
    WriteChunk(stream, FAdditionalChunkList.Item(index));
  for (std::size_t index = 0; index < FDataChunkList.Count(); ++index) WriteChunk(stream, FDataChunkList.Item(index));
  // A complete IEND chunk: length 0, the type, and the same CRC that LoadFromStream expects.
  const std::uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  WriteExact(stream, end, sizeof(end));
}

// Joins all data chunks in order. PNG cuts one zlib stream into chunks at arbitrary bytes, so a
// single chunk cannot be inflated by itself.
std::vector<std::uint8_t> TPortableNetworkGraphic::ImageData() const {
  std::vector<std::uint8_t> data;
  for (std::size_t index = 0; index < FDataChunkList.Count(); ++index) {
    // The unchecked cast relies on this list holding image data chunks only, which ReadChunk and
    // ReplaceImageData see to.
    const auto& chunk = static_cast<const TChunkPngImageData&>(FDataChunkList.Item(index));
    data.insert(data.end(), chunk.Data().begin(), chunk.Data().end());
  }
  return data;
}

// The new chunk is complete before the old ones are cleared, so a failed allocation while building
// it leaves the old data in place. However many chunks there were, one remains.
void TPortableNetworkGraphic::ReplaceImageData(std::vector<std::uint8_t> compressed) {
  auto chunk = std::make_unique<TChunkPngImageData>();
  chunk->SetData(std::move(compressed));
  FDataChunkList.Clear();
  FDataChunkList.Add(std::move(chunk));
}

void TPortableNetworkGraphic::Assign(const TGuiCustomMap& source) {
  const auto* pixelMap = dynamic_cast<const TGuiCustomPixelMap*>(&source);
  if (!pixelMap) throw Exception("Cannot assign this map to a PNG image");
  // Encoding comes before any member is changed, so an exception from it leaves the image as it
  // was.
  TPngEncodedImage image = EncodePngImage(*pixelMap);
  FImageHeader->Describe(pixelMap->Width(), pixelMap->Height(), image.BitDepth, image.ColorType);
  // Chunks that describe the old samples would misdescribe the new ones.
  FGammaChunk.reset();
  FSignificantBits.reset();
  FPaletteChunk.reset();
  // Walking backwards keeps the indices still to be visited valid after Delete. The test runs
  // before the decrement, so the unsigned index stops correctly at 0 and an empty list is skipped.
  for (std::size_t index = FAdditionalChunkList.Count(); index-- > 0;) {
    const std::string_view type = ChunkNameText(FAdditionalChunkList.Item(index).ChunkName());
    if (type == "tRNS" || type == "bKGD" || type == "hIST") FAdditionalChunkList.Delete(index);
  }
  // Only palette images get a PLTE chunk; for the other colour types the slot stays empty and
  // SaveToStream writes none.
  if (image.ColorType == TPngColorType::Palette) {
    FPaletteChunk = std::make_unique<TChunkPngPalette>();
    FPaletteChunk->SetCount(image.Palette.size());
    for (std::size_t index = 0; index < image.Palette.size(); ++index) FPaletteChunk->SetEntry(index, image.Palette[index]);
  }
  ReplaceImageData(DeflatePngData(image.FilteredRows, FCompressionLevel));
}

void TPortableNetworkGraphic::Assign(const TPortableNetworkGraphic& source) {
  if (&source == this) return;
  // Copying through a saved stream makes every chunk anew, so those that take a header pointer get
  // this object's header and not one owned by the source.
  std::stringstream copy;
  source.SaveToStream(copy);
  LoadFromStream(copy);
  // The level is not part of a PNG file, so the reload cannot bring it over.
  FCompressionLevel = source.FCompressionLevel;
}

void TPortableNetworkGraphic::AssignTo(TGuiCustomMap&) const {
  throw Exception("Cannot assign a PNG image to this map");
}

// The size and format setters refuse every value: these fields describe the stored image data, and
// changing one alone would make the two disagree.
void TPortableNetworkGraphic::SetWidth(std::int32_t) { throw EPngError("Width may not be specified directly yet!"); }
void TPortableNetworkGraphic::SetHeight(std::int32_t) { throw EPngError("Height may not be specified directly yet!"); }
void TPortableNetworkGraphic::SetBitDepth(std::uint8_t) { throw EPngError("Bit depth may not be specified directly yet!"); }
void TPortableNetworkGraphic::SetCompressionMethod(std::uint8_t) {
  throw EPngError("Compression Method may not be specified directly yet!");
}
void TPortableNetworkGraphic::SetFilterMethod(std::uint8_t) {
  throw EPngError("Filter Method may not be specified directly yet!");
}
void TPortableNetworkGraphic::SetInterlaceMethod(std::uint8_t) {
  throw EPngError("Interlace Method may not be specified directly yet!");
}
void TPortableNetworkGraphic::SetGamma(std::uint32_t) { throw EPngError("Gamma may not be specified directly yet!"); }

void TPortableNetworkGraphic::SetCompressionLevel(std::uint8_t level) {
  constexpr std::uint8_t Fastest = 1, Best = 9;
  if (level < Fastest || level > Best) throw EPngError("Invalid compression level");
  if (level == FCompressionLevel) return;
  FCompressionLevel = level;
  // Without image data the level is merely remembered, and the next Assign deflates with it.
  if (FDataChunkList.Count() == 0) return;
  const std::vector<std::uint8_t> compressed = ImageData();
  const std::uint64_t required = CheckDecodable(*FImageHeader, compressed.size());
  // Only the zlib layer is redone. The inflated bytes are still filtered rows that fit the header,
  // so the pixels do not change and no decoder is needed.
  ReplaceImageData(DeflatePngData(InflatePngData(compressed, required), FCompressionLevel));
}

// The chunk is created by the first setter that needs it. The getters do not create it and report
// 1, 1 and unit 0 instead, so merely asking adds no pHYs chunk to a saved file.
TChunkPngPhysicalPixelDimensions& TPortableNetworkGraphic::PhysicalDimensionsChunk() {
  if (!FPhysicalDimensions) FPhysicalDimensions = std::make_unique<TChunkPngPhysicalPixelDimensions>();
  return *FPhysicalDimensions;
}

std::uint32_t TPortableNetworkGraphic::PixelsPerUnitX() const {
  return FPhysicalDimensions ? FPhysicalDimensions->PixelsPerUnitX() : 1;
}
std::uint32_t TPortableNetworkGraphic::PixelsPerUnitY() const {
  return FPhysicalDimensions ? FPhysicalDimensions->PixelsPerUnitY() : 1;
}
std::uint8_t TPortableNetworkGraphic::PixelUnit() const { return FPhysicalDimensions ? FPhysicalDimensions->Unit() : 0; }

void TPortableNetworkGraphic::SetPixelsPerUnitX(std::uint32_t value) {
  // The check comes before the chunk is requested, so a refused value does not leave a new pHYs
  // chunk behind.
  if (value == 0) throw EPngError("Pixel per unit may not be zero!");
  PhysicalDimensionsChunk().SetPixelsPerUnitX(value);
}

void TPortableNetworkGraphic::SetPixelsPerUnitY(std::uint32_t value) {
  if (value == 0) throw EPngError("Pixel per unit may not be zero!");
  PhysicalDimensionsChunk().SetPixelsPerUnitY(value);
}

void TPortableNetworkGraphic::SetPixelUnit(std::uint8_t unit) {
  // PNG defines just two units: 0 for unknown and 1 for the metre.
  if (unit > 1) throw EPngError("Unspecified unit");
  PhysicalDimensionsChunk().SetUnit(unit);
}

// The map must already have the image's size, which AssignTo sees to. The decoder is made first,
// so an unsupported format is reported before anything is inflated, and the inflated buffer stays
// alive until decoding is done.
void TPortableNetworkGraphicPixel32::DrawToPixelMap(TGuiCustomPixelMap& pixelMap) const {
  std::unique_ptr<TCustomPngDecoder> decoder = CreatePngDecoder(*FImageHeader, FGammaChunk.get(), FPaletteChunk.get());
  const std::vector<std::uint8_t> compressed = ImageData();
  const std::vector<std::uint8_t> inflated = InflatePngData(compressed, CheckDecodable(*FImageHeader, compressed.size()));
  decoder->SetStream(inflated);
  decoder->DecodeToScanline(&pixelMap, pixelMap.Width(), pixelMap.Height(), ScanLineOf);
}

void TPortableNetworkGraphicPixel32::AssignTo(TGuiCustomMap& destination) const {
  auto* pixelMap = dynamic_cast<TGuiCustomPixelMap*>(&destination);
  if (!pixelMap) return TPortableNetworkGraphic::AssignTo(destination);
  const std::uint32_t width = PngImageExtent(FImageHeader->Width()), height = PngImageExtent(FImageHeader->Height());
  constexpr std::uint32_t LargestExtent = std::numeric_limits<std::int32_t>::max();
  // Map sizes are signed 32-bit numbers, so a larger extent would turn negative in the casts
  // below.
  if (width > LargestExtent || height > LargestExtent) throw std::bad_alloc();
  // The product is taken in 64 bits, as 65536 x 65536 would wrap to 0 in 32. An image without
  // pixels skips the checks and the decoding but still sets the map's size.
  if (std::uint64_t{width} * height != 0) {
    // The decoder is discarded at once; it is created only so that an unsupported format throws
    // while the destination is still untouched.
    CreatePngDecoder(*FImageHeader, FGammaChunk.get(), FPaletteChunk.get());
    // Adding up the chunk sizes is enough for the check and avoids joining the data, which
    // DrawToPixelMap does later.
    std::uint64_t compressedSize = 0;
    for (std::size_t index = 0; index < FDataChunkList.Count(); ++index)
      compressedSize += static_cast<const TChunkPngImageData&>(FDataChunkList.Item(index)).Data().size();
    CheckDecodable(*FImageHeader, compressedSize);
  }
  pixelMap->SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  if (std::uint64_t{width} * height != 0) DrawToPixelMap(*pixelMap);
}

void TPortableNetworkGraphicPixel32::Assign(const TGuiCustomMap& source) { TPortableNetworkGraphic::Assign(source); }

void WritePng(const TGuiCustomPixelMap& pixelMap, std::ostream& stream, std::span<const TPngText> texts,
              std::uint8_t compressionLevel) {
  TPortableNetworkGraphicPixel32 image;
  // Setting the level before Assign means the pixels are deflated once. A level outside 1 to 9
  // throws here, before anything reaches the stream.
  image.SetCompressionLevel(compressionLevel);
  image.Assign(pixelMap);
  for (const TPngText& text : texts)
    image.AdditionalChunkList().Add(std::make_unique<TChunkPngTextChunk>(text.Keyword, text.Text));
  image.SaveToStream(stream);
}

// The two tests come from the base class, but the factory makes the Pixel32 class, because the
// base AssignTo refuses every map.
const TGuiFileFormatClass PortableNetworkGraphicFormat = {
    TPortableNetworkGraphic::CanLoad,
    TPortableNetworkGraphic::CanHandleExtension,
    []() -> std::unique_ptr<TGuiCustomFileFormat> { return std::make_unique<TPortableNetworkGraphicPixel32>(); },
};
