// SPDX-License-Identifier: GPL-3.0-or-later
// Chunked file formats: a 4-byte name and a size, then the data. The header
// layout varies by format and is described by flags.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Qor_Classes.h"
#include "common/Qor_EnumSet.h"

using TChunkName = std::array<char, 4>;

constexpr TChunkName ChunkNameOf(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }
inline std::string_view ChunkNameText(const TChunkName& name) { return {name.data(), name.size()}; }

enum TChunkFlag : std::uint8_t {
  cfSizeFirst,           // the size comes before the name
  cfReversedByteOrder,   // the size is big-endian
  cfPadSize,             // odd-sized data is followed by one zero byte
  cfIncludeChunkInSize,  // the stored size counts the 8 header bytes
};
using TChunkFlags = TEnumSet<TChunkFlag, std::uint8_t>;

inline constexpr std::uint32_t ChunkHeaderSize = 8;

class TCustomChunk : public TObject {
 public:
  TCustomChunk() = default;

  const TChunkName& ChunkName() const { return FChunkName; }
  virtual void SetChunkName(const TChunkName& name) { FChunkName = name; }
  std::uint32_t ChunkSize() const { return FChunkSize; }
  TChunkFlags ChunkFlags() const { return FChunkFlags; }

  // Header, then data (and pad byte); the data length must be in the stream.
  virtual void LoadFromStream(std::istream& stream);
  virtual void SaveToStream(std::ostream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // Loads from the chunk's image in memory: header and data.
  void LoadFromBytes(std::span<const std::uint8_t> bytes);

  // The data bytes alone, as this chunk would write them.
  std::vector<std::uint8_t> DataBytes() const;

 protected:
  explicit TCustomChunk(TChunkFlags flags) : FChunkFlags(flags) {}
  virtual void ReadData(std::span<const std::uint8_t> data) = 0;
  virtual void WriteData(std::vector<std::uint8_t>& data) const = 0;
  virtual void NameLoaded(const TChunkName& name) { FChunkName = name; }

  TChunkName FChunkName = {};
  std::uint32_t FChunkSize = 0;
  TChunkFlags FChunkFlags;

 private:
  // Reads the 8-byte header: stores the size and returns the name read.
  TChunkName ReadHeader(std::istream& stream);
};

// A chunk whose name is fixed by its class.
class TDefinedChunk : public TCustomChunk {
 public:
  const TChunkName& ClassChunkName() const { return FClassChunkName; }
  // Refuses any other name: "Chunk name must always be 'XXXX'".
  void SetChunkName(const TChunkName& name) override;

  std::uint32_t FilePosition() const { return FFilePosition; }
  void SetFilePosition(std::uint32_t position) { FFilePosition = position; }

 protected:
  TDefinedChunk(const TChunkName& classChunkName, TChunkFlags flags);
  // The name read is not compared with the class's: the reader chose the class by it.
  void NameLoaded(const TChunkName&) override {}

 private:
  TChunkName FClassChunkName;
  std::uint32_t FFilePosition = 0;
};

// A chunk of any name whose data is kept as bytes.
class TUnknownChunk : public TCustomChunk {
 public:
  explicit TUnknownChunk(TChunkFlags flags = {}) : TCustomChunk(flags) {}

  const std::vector<std::uint8_t>& DataStream() const { return FDataStream; }
  void SetData(std::span<const std::uint8_t> data) { FDataStream.assign(data.begin(), data.end()); }

 protected:
  void ReadData(std::span<const std::uint8_t> data) override { SetData(data); }
  void WriteData(std::vector<std::uint8_t>& data) const override { data = FDataStream; }

 private:
  std::vector<std::uint8_t> FDataStream;
};
