// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiBitmapFile.h"

#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>
#include <vector>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiStreams.h"

namespace {

// Writes and reads uncompressed BMP streams one row at a time, with callbacks supplying or
// receiving the pixels, so a whole image is never buffered here. The reader parses both headers in
// its constructor; Expect then checks the pixel format and that the rows are present, and should
// be called before ReadRows, which does not repeat those checks. Both seek to the pixel data, so
// the stream must be seekable.
constexpr const char* InvalidHeader = "Invalid bitmap header found!";
constexpr std::uint32_t NoCompression = 0;

// Rounds up to a multiple of 4: 5 bytes become 8, while 8 stay 8.
std::size_t PaddedRowBytes(std::size_t rowBytes) { return (rowBytes + 3) / 4 * 4; }

// The header's fields in file order; one list serves reading and writing.
template <class THeader, class TVisit>
void VisitInfoHeader(THeader& header, TVisit visit) {
  // Each field's declared type sets how many bytes are transferred, so changing a type in the
  // struct changes the file layout in both directions.
  visit(header.Size);
  visit(header.Width);
  visit(header.Height);
  visit(header.Planes);
  visit(header.BitCount);
  visit(header.Compression);
  visit(header.SizeImage);
  visit(header.XPelsPerMeter);
  visit(header.YPelsPerMeter);
  visit(header.ClrUsed);
  visit(header.ClrImportant);
}

void WriteInfoHeader(std::ostream& stream, const TBitmapInfoHeader& header) {
  VisitInfoHeader(header, [&stream](auto field) { WriteLittleEndian(stream, field); });
}

TBitmapInfoHeader ReadInfoHeader(std::istream& stream) {
  TBitmapInfoHeader header;
  // The field is taken by reference so that the assignment reaches the header; the reference is
  // then stripped to name the plain type to read.
  VisitInfoHeader(header, [&stream](auto& field) {
    field = ReadLittleEndian<std::remove_reference_t<decltype(field)>>(stream);
  });
  return header;
}

}  // namespace

void WriteBitmapFile(std::ostream& stream, const TBitmapInfoHeader& header, std::span<const std::uint32_t> colorTable,
                     std::int32_t rowCount, std::size_t rowBytes, const std::function<const void*(std::int32_t)>& row) {
  const std::size_t padded = PaddedRowBytes(rowBytes);
  // Uses sizeof for the header although it is written field by field, so the struct must have no
  // padding for the offset to be right.
  const auto pixelOffset =
      static_cast<std::uint32_t>(BitmapFileHeaderSize + sizeof(TBitmapInfoHeader) + colorTable.size_bytes());
  WriteLittleEndian(stream, BitmapFileMagic);
  WriteLittleEndian(stream, static_cast<std::uint32_t>(pixelOffset + padded * static_cast<std::size_t>(rowCount)));
  WriteLittleEndian(stream, std::uint32_t{0});
  WriteLittleEndian(stream, pixelOffset);
  WriteInfoHeader(stream, header);
  for (std::uint32_t color : colorTable) WriteLittleEndian(stream, color);
  // Three zero bytes are enough, as rounding up to 4 adds at most 3.
  const std::uint8_t padding[3] = {};
  for (std::int32_t y = 0; y < rowCount; ++y) {
    WriteExact(stream, row(y), rowBytes);
    WriteExact(stream, padding, padded - rowBytes);
  }
}

TBitmapFileReader::TBitmapFileReader(std::istream& stream) : FStream(stream) {
  // The pixel offset in the file counts from the file header, so the starting position is added to
  // it; a bitmap may thus begin in the middle of a stream.
  const std::int64_t start = stream.tellg();
  if (RemainingBytes(stream) < BitmapFileHeaderSize + sizeof(TBitmapInfoHeader)) throw Exception(InvalidHeader);
  if (ReadLittleEndian<std::uint16_t>(stream) != BitmapFileMagic) throw Exception(InvalidHeader);
  ReadLittleEndian<std::uint64_t>(stream);  // file size and the two reserved words
  FPixelStart = start + ReadLittleEndian<std::uint32_t>(stream);
  FHeader = ReadInfoHeader(stream);
  // The smallest 32-bit height is refused because negating it below would overflow, and a negative
  // width would turn into a huge unsigned stride. A larger header size is accepted, since the
  // pixels are found by their offset.
  if (FHeader.Size < sizeof(TBitmapInfoHeader) || FHeader.Width < 0 ||
      FHeader.Height == std::numeric_limits<std::int32_t>::min())
    throw Exception(InvalidHeader);
  // A negative height marks rows stored top first: -480 means 480 such rows.
  FTopDown = FHeader.Height < 0;
  FRowCount = FTopDown ? -FHeader.Height : FHeader.Height;
}

std::size_t TBitmapFileReader::RowStride() const {
  // Bits are rounded up to bytes, then to the row padding: 3 pixels of 24 bits are 72 bits, 9
  // bytes, padded to 12.
  return PaddedRowBytes((static_cast<std::size_t>(FHeader.Width) * FHeader.BitCount + 7) / 8);
}

void TBitmapFileReader::Expect(std::uint16_t bitCount) const {
  if (FHeader.BitCount != bitCount || FHeader.Compression != NoCompression) throw Exception(InvalidHeader);
  FStream.seekg(FPixelStart);
  const std::size_t stride = RowStride();
  // Dividing the remaining bytes by the stride avoids the overflow that multiplying stride by row
  // count could cause; the stride test prevents division by zero.
  if (!FStream || (stride > 0 && RemainingBytes(FStream) / stride < static_cast<std::uint64_t>(FRowCount))) {
    FStream.clear();
    throw Exception(InvalidHeader);
  }
}

void TBitmapFileReader::ReadRows(const std::function<void(std::int32_t, const std::uint8_t*)>& store) {
  // Without rows, the width alone justifies no row buffer.
  if (FRowCount == 0) return;
  FStream.seekg(FPixelStart);
  // One buffer serves every row, so the callback must use or copy the bytes before it returns.
  std::vector<std::uint8_t> row(RowStride());
  for (std::int32_t index = 0; index < FRowCount; ++index) {
    ReadExact(FStream, row.data(), row.size());
    // Rows arrive in file order: in a bottom-up file of 4 rows the first call gets y = 3 and the
    // last y = 0.
    store(FTopDown ? index : FRowCount - 1 - index, row.data());
  }
}
