// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_ChunkClasses.h"

#include <cstring>
#include <fstream>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiStreams.h"

namespace {

// Loads and saves one chunk: an 8-byte header, the data and, for some formats, a pad byte, with
// the flags deciding the layout. Loading reads the header, checks the size against the stream,
// reads the data and passes it to the class's ReadData. Saving runs the other way: WriteData fills
// a buffer first, because the header in front needs its length. The file and memory variants only
// wrap a stream around these two paths.
std::uint32_t DecodeSize(const std::uint8_t* bytes, TChunkFlags flags) {
  std::uint32_t size = flags.Contains(cfReversedByteOrder)
                           ? LoadBigEndian32(bytes)
                           : static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
                                 static_cast<std::uint32_t>(bytes[3]) << 24;
  // With the flag set, a stored size of 20 means 12 data bytes; a value below 8 gives 0 rather
  // than wrapping to a huge unsigned number.
  if (flags.Contains(cfIncludeChunkInSize)) size = size >= ChunkHeaderSize ? size - ChunkHeaderSize : 0;
  return size;
}

void EncodeSize(std::uint8_t* bytes, std::uint32_t size, TChunkFlags flags) {
  if (flags.Contains(cfIncludeChunkInSize)) size += ChunkHeaderSize;
  if (flags.Contains(cfReversedByteOrder)) return StoreBigEndian32(bytes, size);
  for (int index = 0; index < 4; ++index, size >>= 8) bytes[index] = static_cast<std::uint8_t>(size);
}

// The pad byte is not counted in the stored size: 5 data bytes take up 6 in the stream, but the
// header's count covers only the 5.
bool IsPadded(std::uint32_t size, TChunkFlags flags) { return flags.Contains(cfPadSize) && size % 2 == 1; }

}  // namespace

TChunkName TCustomChunk::ReadHeader(std::istream& stream) {
  std::uint8_t header[ChunkHeaderSize];
  ReadExact(stream, header, sizeof(header));
  const bool sizeFirst = FChunkFlags.Contains(cfSizeFirst);
  const std::uint8_t* nameBytes = sizeFirst ? header + 4 : header;
  FChunkSize = DecodeSize(sizeFirst ? header : header + 4, FChunkFlags);
  return {static_cast<char>(nameBytes[0]), static_cast<char>(nameBytes[1]), static_cast<char>(nameBytes[2]),
          static_cast<char>(nameBytes[3])};
}

void TCustomChunk::LoadFromStream(std::istream& stream) {
  // The name is handed over before the data is read, so ReadData can already rely on it. An
  // exception further down leaves the new size, and any name stored, in place.
  NameLoaded(ReadHeader(stream));
  // Must come before the allocation: the size is taken from the stream and could ask for nearly 4
  // GB.
  if (!MayHoldBytes(stream, FChunkSize)) throw Exception("Stream read error");
  std::vector<std::uint8_t> data(FChunkSize);
  ReadExact(stream, data.data(), data.size());
  // A pad byte missing at the very end raises no exception here, since ignore sets only the
  // end-of-file state.
  if (IsPadded(FChunkSize, FChunkFlags)) stream.ignore(1);
  ReadData(data);
}

std::vector<std::uint8_t> TCustomChunk::DataBytes() const {
  std::vector<std::uint8_t> data;
  WriteData(data);
  return data;
}

void TCustomChunk::SaveToStream(std::ostream& stream) const {
  const std::vector<std::uint8_t> data = DataBytes();
  // The size is taken from the data just produced; FChunkSize keeps the value of the last load.
  const auto size = static_cast<std::uint32_t>(data.size());
  std::uint8_t header[ChunkHeaderSize];
  const bool sizeFirst = FChunkFlags.Contains(cfSizeFirst);
  EncodeSize(sizeFirst ? header : header + 4, size, FChunkFlags);
  std::memcpy(sizeFirst ? header + 4 : header, FChunkName.data(), FChunkName.size());
  WriteExact(stream, header, sizeof(header));
  WriteExact(stream, data.data(), data.size());
  if (IsPadded(size, FChunkFlags)) WriteExact(stream, "", 1);
}

void TCustomChunk::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios_base::binary);
  if (!file) throw Exception(FormatText("Cannot open file \"%s\"", fileName.c_str()));
  LoadFromStream(file);
}

void TCustomChunk::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  TMemoryInputStream stream(bytes);
  LoadFromStream(stream);
}

void TCustomChunk::SaveToFile(const std::string& fileName) const {
  std::ofstream file(fileName, std::ios_base::binary | std::ios_base::trunc);
  if (!file) throw Exception(FormatText("Cannot create file \"%s\"", fileName.c_str()));
  SaveToStream(file);
}

TDefinedChunk::TDefinedChunk(const TChunkName& classChunkName, TChunkFlags flags)
    : TCustomChunk(flags), FClassChunkName(classChunkName) {
  FChunkName = classChunkName;
}

void TDefinedChunk::SetChunkName(const TChunkName& name) {
  // A matching name needs no assignment, because the constructor has stored it and NameLoaded
  // never replaces it.
  if (name != FClassChunkName)
    throw Exception("Chunk name must always be '" + std::string(ChunkNameText(FClassChunkName)) + "'");
}
