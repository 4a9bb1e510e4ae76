// SPDX-License-Identifier: GPL-3.0-or-later
// 32-bit pixel maps: straight colour with alpha, rows top-down without gaps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/Qor_GuiCustomMap.h"
#include "gui/Qor_GuiMapMemory.h"
#include "gui/Qor_GuiTypes.h"

class TGuiCustomByteMap;

// The map's description for a device transfer: the header and one colour entry.
struct TPixelMapBitmapInfo {
  TBitmapInfoHeader Header;
  std::uint32_t Colors[1] = {};
};
static_assert(sizeof(TPixelMapBitmapInfo) == 44);

// A platform bitmap to import: rows top-down, `Stride` bytes apart.
struct TGuiBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint16_t BitsPerPixel = 32;
  std::size_t Stride = 0;
  const std::uint8_t* Bits = nullptr;
};

class TGuiCustomPixelMap : public TGuiCustomMap {
 public:
  TGuiCustomPixelMap();

  TPixel32* DataPointer() const { return FDataPointer; }
  // Neither checks bounds.
  TPixel32* PixelPointer(std::int32_t x, std::int32_t y) const { return FDataPointer + x + std::ptrdiff_t{y} * Width(); }
  TPixel32* ScanLine(std::int32_t y) const { return FDataPointer + std::ptrdiff_t{y} * Width(); }
  const TPixelMapBitmapInfo& BitmapInfo() const { return FBitmapInfo; }

  using TGuiCustomMap::PaintTo;
  void PaintTo(TCanvas& canvas, std::int32_t x, std::int32_t y) override;
  // The part of the map from (Rect.Left, Rect.Top), at most Rect's size; a
  // rectangle reaching beyond the map is cut to it.
  void PaintTo(TCanvas& canvas, const TRect& rect, std::int32_t x, std::int32_t y) override;

  void Clear() override;
  virtual void Clear(TColor color);
  virtual void Clear(TPixel32 color);
  virtual void MakeOpaque();
  virtual void ResetAlpha(std::uint8_t value);

  virtual void Draw(const TGuiBitmap& bitmap);
  virtual void Draw(const TGuiBitmap& bitmap, std::int32_t x, std::int32_t y) = 0;
  // Source alpha over this map.
  virtual void Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y);
  // Constant weight `alpha` (0 to 255); the source's alpha is not consulted.
  virtual void Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y, std::int32_t alpha);
  virtual void Draw(const TGuiCustomPixelMap& pixelMap, std::int32_t alpha);
  virtual void DrawTransparent(const TGuiCustomPixelMap& pixelMap);
  virtual void DrawTransparent(const TGuiCustomPixelMap& pixelMap, std::int32_t x, std::int32_t y);
  // The byte map as a coverage mask of `color`.
  virtual void DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color);
  virtual void DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color, std::int32_t x, std::int32_t y);
  virtual void DrawByteMap(const TGuiCustomByteMap& byteMap, TPixel32 color, const TRect& rect);

  // The primitives do not clip: every pixel they touch must lie in the map.
  void FillRect(const TRect& rect, TPixel32 color);
  void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, TPixel32 color);
  void FrameRect(const TRect& rect, TPixel32 color);
  // From (fromX, fromY) towards (toX, toY), the end point excluded.
  void Line(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY, TPixel32 color);
  // min(from, to) .. max(from, to) - 1.
  void HorizontalLine(std::int32_t fromX, std::int32_t toX, std::int32_t y, TPixel32 color);
  void VerticalLine(std::int32_t x, std::int32_t fromY, std::int32_t toY, TPixel32 color);

  // Size, header, pixels and both callbacks; no notification.
  void Assign(const TGuiCustomPixelMap& source);
  // The bitmap's size and pixels, then OnChange.
  void Assign(const TGuiBitmap& bitmap);
  void AssignTo(TGuiCustomPixelMap& destination) const { destination.Assign(*this); }
  bool Equals(const TGuiCustomPixelMap& other) const;

  // A registered format (PNG), else a BMP of 24 or 32 bits per pixel.
  void LoadFromStream(std::istream& stream) override;
  // A top-down 32-bit BMP.
  void SaveToStream(std::ostream& stream) const override;
  void ReadData(std::istream& stream) override;
  void WriteData(std::ostream& stream) const override;

 protected:
  void HeightChanged(bool updateNow) override;
  void WidthChanged(bool updateNow) override;
  void UpdateHeaderSize() {
    FBitmapInfo.Header.Width = Width();
    FBitmapInfo.Header.Height = -Height();
  }

  TPixel32* FDataPointer = nullptr;
  TPixelMapBitmapInfo FBitmapInfo;
};

// A pixel map whose block is one aligned allocation in process memory.
class TGuiPixelMapMemory : public TGuiMapMemory<TGuiCustomPixelMap, TPixel32> {
 public:
  TGuiPixelMapMemory() = default;
  TGuiPixelMapMemory(std::int32_t width, std::int32_t height) { SetSize(width, height); }

  using TGuiCustomPixelMap::Draw;
  // Clipped to the map; 24 and 32 bits per pixel.
  void Draw(const TGuiBitmap& bitmap, std::int32_t x, std::int32_t y) override;
};
