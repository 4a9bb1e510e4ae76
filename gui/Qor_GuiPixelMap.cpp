// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPixelMap.h"

#include <algorithm>
#include <cstring>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiBitmapFile.h"
#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiByteMap.h"
#include "gui/Qor_GuiLineWalk.h"
#include "gui/Qor_GuiMapPlacement.h"

namespace {

// Draws on, fills, copies and converts 32-bit pixel maps whose rows lie in one contiguous block,
// described by FDataPointer and FDataSize. Drawing a map, a byte map or a bitmap first goes
// through ClipPlacement, and the clipped rows are then blended or copied; the primitives instead
// write straight through PixelPointer. Code that blends opens a TPixelBlendingScope before its
// loop and keeps it until the loop is done. The bitmap header follows the map's size through the
// change callbacks, and SaveToStream writes that same header to the file.
constexpr std::uint16_t PixelBits = 32;
constexpr std::uint16_t RgbBits = 24;
constexpr std::int32_t LargestWeight = 255;

}  // namespace

TGuiCustomPixelMap::TGuiCustomPixelMap() { FBitmapInfo.Header.BitCount = PixelBits; }

// The header holds the height negated, which in a BMP header means that rows run top-down: 480
// rows are stored as -480.
void TGuiCustomPixelMap::HeightChanged(bool updateNow) {
  FBitmapInfo.Header.Height = -Height();
  if (updateNow) Resized();
}

void TGuiCustomPixelMap::WidthChanged(bool updateNow) {
  FBitmapInfo.Header.Width = Width();
  if (updateNow) Resized();
}

void TGuiCustomPixelMap::PaintTo(TCanvas& canvas, std::int32_t x, std::int32_t y) {
  PaintTo(canvas, ClientRect(), x, y);
}

void TGuiCustomPixelMap::PaintTo(TCanvas& canvas, const TRect& rect, std::int32_t x, std::int32_t y) {
  const TRect source = ClipToMap(rect);
  if (source.Right == source.Left || !FDataPointer) return;
  // The pointer starts at the clipped corner, but the stride stays that of a full map row, so the
  // canvas steps over the pixels outside the rectangle.
  canvas.DrawPixels({source.Right - source.Left, source.Bottom - source.Top,
                     static_cast<std::size_t>(Width()) * sizeof(TPixel32),
                     reinterpret_cast<const std::uint8_t*>(PixelPointer(source.Left, source.Top))},
                    x, y);
}

void TGuiCustomPixelMap::Clear() {
  // Zero bytes clear the alpha as well, so the map becomes fully transparent and not opaque black.
  if (FDataPointer) std::memset(static_cast<void*>(FDataPointer), 0, static_cast<std::size_t>(FDataSize));
}

void TGuiCustomPixelMap::Clear(TColor color) { Clear(ColorToPixel32(color)); }

void TGuiCustomPixelMap::Clear(TPixel32 color) {
  // FDataSize counts bytes, so it is divided by the pixel size: a 100 x 10 map holds 4000 bytes,
  // hence 1000 pixels. An empty map gives a count of 0 and nothing is written.
  std::fill_n(FDataPointer, FDataSize / sizeof(TPixel32), color);
}

void TGuiCustomPixelMap::MakeOpaque() { ResetAlpha(255); }

void TGuiCustomPixelMap::ResetAlpha(std::uint8_t value) {
  std::for_each_n(FDataPointer, FDataSize / sizeof(TPixel32), [value](TPixel32& pixel) { pixel.A = value; });
}

void TGuiCustomPixelMap::Draw(const TGuiBitmap& bitmap) { Draw(bitmap, 0, 0); }

void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y) {
  // With a 10-pixel-wide source at x = -3 on a map 8 wide, the destination columns run from 0 to
  // 6, SourceX is 3 and Width is 7, so both row pointers stay inside their blocks.
  const TMapPlacement area = ClipPlacement(Width(), Height(), pixelMap.Width(), pixelMap.Height(), x, y);
  if (area.IsEmpty()) return;
  TPixelBlendingScope blending;
  for (std::int32_t row = 0; row < area.Height; ++row)
    BlendPixelLine(pixelMap.PixelPointer(area.SourceX, area.SourceY + row),
                   PixelPointer(area.DestinationX, area.DestinationY + row), area.Width);
}

void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y,
                              std::int32_t alpha) {
  const TMapPlacement area = ClipPlacement(Width(), Height(), pixelMap.Width(), pixelMap.Height(), x, y);
  if (area.IsEmpty()) return;
  // The kernel indexes its weight table with it.
  const std::int32_t weight = std::clamp(alpha, 0, LargestWeight);
  TPixelBlendingScope blending;
  for (std::int32_t row = 0; row < area.Height; ++row)
    CombinePixelLine(pixelMap.PixelPointer(area.SourceX, area.SourceY + row),
                     PixelPointer(area.DestinationX, area.DestinationY + row), area.Width, weight);
}

void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t alpha) { Draw(pixelMap, 0, 0, alpha); }

void TGuiCustomPixelMap::DrawTransparent(const TGuiCustomPixelMap& pixelMap) { DrawTransparent(pixelMap, 0, 0); }

// Ends in the virtual Draw with source alpha, so a class that overrides that Draw changes this
// method too.
void TGuiCustomPixelMap::DrawTransparent(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y) {
  Draw(pixelMap, x, y);
}

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color) {
  DrawByteMap(byteMap, color, 0, 0);
}

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color, std::int32_t x,
                                     std::int32_t y) {
  // The rectangle holds edges, not a size: (x, y) places the mask and the map's own right and
  // bottom edges limit it.
  DrawByteMap(byteMap, color, TRect{x, y, Width(), Height()});
}

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color, const TRect& rect) {
  // Left and Top place the mask while Right and Bottom only cut it off; the mask is not scaled to
  // the rectangle.
  const TMapPlacement area =
      ClipPlacement(Width(), Height(), byteMap.Width(), byteMap.Height(), rect.Left, rect.Top, rect.Right, rect.Bottom);
  if (area.IsEmpty()) return;
  TPixelBlendingScope blending;
  for (std::int32_t row = 0; row < area.Height; ++row) {
    const std::uint8_t* mask = byteMap.PixelPointer(area.SourceX, area.SourceY + row);
    TPixel32* pixels = PixelPointer(area.DestinationX, area.DestinationY + row);
    for (std::int32_t column = 0; column < area.Width; ++column) {
      TPixel32 covered = color;
      // The mask scales the colour's own alpha, and the shift divides by 256: alpha 255 under mask
      // 128 gives 32640 >> 8 = 127, and under mask 255 it gives 254.
      covered.A = static_cast<std::uint8_t>(color.A * mask[column] >> 8);
      MergePixelInPlace(covered, &pixels[column]);
    }
  }
}

void TGuiCustomPixelMap::FillRect(const TRect& rect, TPixel32 color) {
  FillRect(rect.Left, rect.Top, rect.Right, rect.Bottom, color);
}

void TGuiCustomPixelMap::FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                  TPixel32 color) {
  // An empty or inverted rectangle must stop here, because the blending loop below ends only when
  // the pixel pointer equals the row's end.
  if (right <= left || bottom <= top) return;
  // An opaque colour simply replaces what lies beneath, so the rows are filled without reading the
  // old pixels.
  if (color.ARGB() >= OpaqueAlphaMask) {
    for (std::int32_t y = top; y < bottom; ++y) std::fill(PixelPointer(left, y), PixelPointer(right, y), color);
    return;
  }
  TPixelBlendingScope blending;
  for (std::int32_t y = top; y < bottom; ++y)
    for (TPixel32* pixel = PixelPointer(left, y); pixel != PixelPointer(right, y); ++pixel) BlendPixelInPlace(color, pixel);
}

// The sides leave out the top and bottom rows, so that in a rectangle at least 2 x 2 in size a
// translucent colour is not blended twice at the corners. For (0, 0, 4, 3) the horizontal lines
// cover rows 0 and 2, and the sides add only row 1 at columns 0 and 3.
void TGuiCustomPixelMap::FrameRect(const TRect& rect, TPixel32 color) {
  HorizontalLine(rect.Left, rect.Right, rect.Top, color);
  HorizontalLine(rect.Left, rect.Right, rect.Bottom - 1, color);
  VerticalLine(rect.Left, rect.Top + 1, rect.Bottom - 1, color);
  VerticalLine(rect.Right - 1, rect.Top + 1, rect.Bottom - 1, color);
}

void TGuiCustomPixelMap::HorizontalLine(std::int32_t fromX, std::int32_t toX, std::int32_t y, TPixel32 color) {
  TPixelBlendingScope blending;
  for (std::int32_t x = std::min(fromX, toX); x < std::max(fromX, toX); ++x) BlendPixelInPlace(color, PixelPointer(x, y));
}

void TGuiCustomPixelMap::VerticalLine(std::int32_t x, std::int32_t fromY, std::int32_t toY, TPixel32 color) {
  TPixelBlendingScope blending;
  for (std::int32_t y = std::min(fromY, toY); y < std::max(fromY, toY); ++y) BlendPixelInPlace(color, PixelPointer(x, y));
}

void TGuiCustomPixelMap::Line(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                              TPixel32 color) {
  if (fromY == toY) return HorizontalLine(fromX, toX, fromY, color);
  if (fromX == toX) return VerticalLine(fromX, fromY, toY, color);
  TPixelBlendingScope blending;
  // The differences are taken in 64 bits because two far apart 32-bit coordinates could overflow.
  // From (0, 0) to (4, 2) the error starts at 2 and the walk visits (0, 0), (1, 0), (2, 1) and (3,
  // 1).
  WalkLine(fromX, fromY, std::int64_t{toX} - fromX, std::int64_t{toY} - fromY,
           [this, color](std::int32_t x, std::int32_t y) { BlendPixelInPlace(color, PixelPointer(x, y)); });
}

// Assigning a map to itself returns before the block or the header is touched.
void TGuiCustomPixelMap::Assign(const TGuiCustomPixelMap& source) {
  if (&source == this) return;
  AssignBlock(source, FDataPointer, source.FDataPointer);
  FBitmapInfo = source.FBitmapInfo;
}

// The size is set first because Draw clips to it. Changed comes last, so listeners see the
// finished pixels.
void TGuiCustomPixelMap::Assign(const TGuiBitmap& bitmap) {
  SetSize(bitmap.Width, bitmap.Height);
  Draw(bitmap);
  Changed();
}

bool TGuiCustomPixelMap::Equals(const TGuiCustomPixelMap& other) const {
  return SameBlock(other, FDataPointer, other.FDataPointer);
}

void TGuiCustomPixelMap::LoadFromStream(std::istream& stream) {
  if (LoadRegisteredFormat(stream)) return;
  TBitmapFileReader reader(stream);
  const std::uint16_t bits = reader.Header().BitCount;
  // Only a depth of 24 is accepted as itself; any other is held against 32, so an 8-bit file is
  // checked as a mismatch and not converted.
  reader.Expect(bits == RgbBits ? RgbBits : PixelBits);
  // The block must have its final size before ReadRows starts, since the callback writes through
  // ScanLine without a bounds check.
  SetSize(reader.Width(), reader.Height());
  reader.ReadRows([this, bits](std::int32_t y, const std::uint8_t* row) {
    TPixel32* pixels = ScanLine(y);
    if (bits == PixelBits) {
      std::memcpy(static_cast<void*>(pixels), row, static_cast<std::size_t>(Width()) * sizeof(TPixel32));
      return;
    }
    // The three file bytes go into the first three members in file order. The file carries no
    // alpha at this depth, so every pixel becomes opaque.
    for (std::int32_t x = 0; x < Width(); ++x, row += 3) pixels[x] = {row[0], row[1], row[2], 255};
  });
  Changed();
}

void TGuiCustomPixelMap::SaveToStream(std::ostream& stream) const {
  static constexpr std::uint32_t ColorTable[1] = {0};
  // The header's height is negative, so rows are handed over from ScanLine(0) downwards with no
  // flipping, while the row count itself is passed as a positive number.
  WriteBitmapFile(stream, FBitmapInfo.Header, ColorTable, Height(), static_cast<std::size_t>(Width()) * sizeof(TPixel32),
                  [this](std::int32_t y) -> const void* { return ScanLine(y); });
}

void TGuiCustomPixelMap::ReadData(std::istream& stream) { ReadDataBlock(stream, FDataPointer); }

void TGuiCustomPixelMap::WriteData(std::ostream& stream) const { WriteDataBlock(stream, FDataPointer); }

void TGuiPixelMapMemory::Draw(const TGuiBitmap& bitmap, std::int32_t x, std::int32_t y) {
  // This test comes before the depth check, so an empty bitmap, or a map without a block, returns
  // quietly whatever the depth.
  if (bitmap.Height == 0 || !FDataPointer) return;
  if (bitmap.BitsPerPixel != PixelBits && bitmap.BitsPerPixel != RgbBits) throw Exception("Error");
  // Clipped, so that a bitmap that does not fit cannot write outside the block.
  const TMapPlacement area = ClipPlacement(Width(), Height(), bitmap.Width, bitmap.Height, x, y);
  const std::size_t pixelBytes = bitmap.BitsPerPixel / 8;
  // A placement wholly outside the map has a Height of 0, so the loop needs no separate test for
  // it.
  for (std::int32_t row = 0; row < area.Height; ++row) {
    // Stride counts bytes and SourceX counts pixels: a 24-bit bitmap placed at x = -2 starts 2 x 3
    // = 6 bytes into each row.
    const std::uint8_t* source =
        bitmap.Bits + static_cast<std::size_t>(area.SourceY + row) * bitmap.Stride + area.SourceX * pixelBytes;
    TPixel32* destination = PixelPointer(area.DestinationX, area.DestinationY + row);
    if (bitmap.BitsPerPixel == PixelBits) {
      // The pixels are replaced together with their alpha; nothing is blended here.
      std::memcpy(static_cast<void*>(destination), source, static_cast<std::size_t>(area.Width) * sizeof(TPixel32));
      continue;
    }
    for (std::int32_t column = 0; column < area.Width; ++column, source += 3)
      destination[column] = {source[0], source[1], source[2], 255};
  }
}
