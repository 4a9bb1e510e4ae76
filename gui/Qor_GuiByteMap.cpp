// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiByteMap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/Qor_GuiBitmapFile.h"
#include "gui/Qor_GuiLineWalk.h"
#include "gui/Qor_GuiMapPlacement.h"

namespace {

// Implements a raster of one byte per pixel, with rows stored top first and without padding. The
// size hooks keep the bitmap header in step with the map, and that header goes out with the colour
// table when the map is saved. Drawing another map clips it first, while the fill and line
// primitives write straight through PixelPointer and need coordinates inside the map. The
// primitives do not notify; loading from a stream ends with Changed.
constexpr std::uint16_t ByteBits = 8;

}  // namespace

TGuiCustomByteMap::TGuiCustomByteMap() : FBitmapInfo(std::make_unique<TByteMapBitmapInfo>()) {
  FBitmapInfo->Header.BitCount = ByteBits;
  // Repeats the index in the three colour bytes, so entry 0x80 becomes 0x00808080.
  for (std::uint32_t index = 0; index < std::size(FBitmapInfo->Colors); ++index)
    FBitmapInfo->Colors[index] = index | index << 8 | index << 16;
}

void TGuiCustomByteMap::HeightChanged(bool updateNow) {
  // Negative because row 0 comes first in memory. SizeChanged passes false for updateNow and
  // notifies once itself.
  FBitmapInfo->Header.Height = -Height();
  if (updateNow) Resized();
}

void TGuiCustomByteMap::WidthChanged(bool updateNow) {
  FBitmapInfo->Header.Width = Width();
  if (updateNow) Resized();
}

void TGuiCustomByteMap::PaintTo(TCanvas& canvas, std::int32_t x, std::int32_t y) {
  PaintTo(canvas, ClientRect(), x, y);
}

void TGuiCustomByteMap::PaintTo(TCanvas& canvas, const TRect& rect, std::int32_t x, std::int32_t y) {
  const TRect source = ClipToMap(rect);
  const std::int32_t width = source.Right - source.Left, height = source.Bottom - source.Top;
  // ClipToMap returns an empty rectangle when nothing overlaps, so testing the width covers the
  // height too.
  if (width == 0 || !FDataPointer) return;
  std::vector<TPixel32> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Each byte becomes an opaque grey pixel in a packed temporary image. PixelPointer at
  // source.Right is the end of the range and is not read.
  for (std::int32_t row = 0; row < height; ++row)
    std::transform(PixelPointer(source.Left, source.Top + row), PixelPointer(source.Right, source.Top + row),
                   grey.begin() + std::ptrdiff_t{row} * width,
                   [](std::uint8_t value) { return TPixel32{value, value, value, 255}; });
  canvas.DrawPixels({width, height, static_cast<std::size_t>(width) * sizeof(TPixel32),
                     reinterpret_cast<const std::uint8_t*>(grey.data())},
                    x, y);
}

void TGuiCustomByteMap::Clear() { Clear(0); }

void TGuiCustomByteMap::Clear(std::uint8_t data) { std::fill_n(FDataPointer, FDataSize, data); }

// The factor counts in 256ths, so 255 is not quite neutral: 255 becomes (65025 + 128) >> 8 = 254,
// while 100 stays 100.
void TGuiCustomByteMap::Multiply(std::uint8_t factor) {
  std::for_each_n(FDataPointer, FDataSize,
                  [factor](std::uint8_t& value) { value = static_cast<std::uint8_t>((value * factor + 128) >> 8); });
}

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y) {
  const TMapPlacement area = ClipPlacement(Width(), Height(), byteMap.Width(), byteMap.Height(), x, y);
  for (std::int32_t row = 0; row < area.Height; ++row)
    std::memmove(PixelPointer(area.DestinationX, area.DestinationY + row),
                 byteMap.PixelPointer(area.SourceX, area.SourceY + row), static_cast<std::size_t>(area.Width));
}

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y, std::int32_t) {
  Draw(byteMap, x, y);
}

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& byteMap, std::int32_t) { Draw(byteMap, 0, 0); }

// Zero bytes are copied like the others and overwrite what was there.
void TGuiCustomByteMap::DrawTransparent(const TGuiCustomByteMap& byteMap) { Draw(byteMap, 0, 0); }

void TGuiCustomByteMap::DrawTransparent(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y) {
  Draw(byteMap, x, y);
}

void TGuiCustomByteMap::FillRect(const TRect& rect, std::uint8_t data) {
  // The test keeps a reversed rectangle from handing std::fill an end before its start.
  for (std::int32_t y = rect.Top; y < rect.Bottom; ++y)
    if (rect.Right > rect.Left) std::fill(PixelPointer(rect.Left, y), PixelPointer(rect.Right, y), data);
}

void TGuiCustomByteMap::FrameRect(const TRect& rect, std::uint8_t data) {
  HorizontalLine(rect.Left, rect.Right, rect.Top, data);
  HorizontalLine(rect.Left, rect.Right, rect.Bottom - 1, data);
  // The sides skip the corner rows already drawn. For a rectangle one row high the range runs
  // backwards from Top + 1 to Top, and VerticalLine then just stores row Top again.
  VerticalLine(rect.Left, rect.Top + 1, rect.Bottom - 1, data);
  VerticalLine(rect.Right - 1, rect.Top + 1, rect.Bottom - 1, data);
}

void TGuiCustomByteMap::HorizontalLine(std::int32_t fromX, std::int32_t toX, std::int32_t y, std::uint8_t data) {
  // The larger end is left out whichever way the line runs: 2 to 5 and 5 to 2 both set columns 2,
  // 3 and 4.
  for (std::int32_t x = std::min(fromX, toX); x < std::max(fromX, toX); ++x) *PixelPointer(x, y) = data;
}

void TGuiCustomByteMap::VerticalLine(std::int32_t x, std::int32_t fromY, std::int32_t toY, std::uint8_t data) {
  for (std::int32_t y = std::min(fromY, toY); y < std::max(fromY, toY); ++y) *PixelPointer(x, y) = data;
}

void TGuiCustomByteMap::Line(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                             std::uint8_t data) {
  if (fromY == toY) return HorizontalLine(fromX, toX, fromY, data);
  if (fromX == toX) return VerticalLine(fromX, fromY, toY, data);
  // The differences are taken in 64 bits because two distant 32-bit coordinates could overflow.
  WalkLine(fromX, fromY, std::int64_t{toX} - fromX, std::int64_t{toY} - fromY,
           [this, data](std::int32_t x, std::int32_t y) { *PixelPointer(x, y) = data; });
}

void TGuiCustomByteMap::Assign(const TGuiCustomByteMap& source) {
  if (&source == this) return;
  // The destination pointer is passed by reference, since SetSize inside AssignBlock may move the
  // block before the copy.
  AssignBlock(source, FDataPointer, source.FDataPointer);
  FBitmapInfo->Header = source.FBitmapInfo->Header;
}

bool TGuiCustomByteMap::Equals(const TGuiCustomByteMap& other) const {
  // Compares size and pixels only; callbacks and the bitmap header play no part.
  return SameBlock(other, FDataPointer, other.FDataPointer);
}

void TGuiCustomByteMap::LoadFromStream(std::istream& stream) {
  if (LoadRegisteredFormat(stream)) return;
  TBitmapFileReader reader(stream);
  reader.Expect(ByteBits);
  // The size must be set before the rows are read, because the lambda uses Width() and ScanLine()
  // of the resized map.
  SetSize(reader.Width(), reader.Height());
  reader.ReadRows([this](std::int32_t y, const std::uint8_t* row) {
    std::copy_n(row, Width(), ScanLine(y));
  });
  // Comes after the last row, so listeners see the finished pixels; a notification from SetSize
  // would come before them.
  Changed();
}

void TGuiCustomByteMap::SaveToStream(std::ostream& stream) const {
  // ScanLine(0) is the top row, in keeping with the header's negative height.
  WriteBitmapFile(stream, FBitmapInfo->Header, FBitmapInfo->Colors, Height(), static_cast<std::size_t>(Width()),
                  [this](std::int32_t y) -> const void* { return ScanLine(y); });
}

// ReadDataBlock also holds the pointer by reference and reads it again once the streamed size is
// set.
void TGuiCustomByteMap::ReadData(std::istream& stream) { ReadDataBlock(stream, FDataPointer); }

void TGuiCustomByteMap::WriteData(std::ostream& stream) const { WriteDataBlock(stream, FDataPointer); }
