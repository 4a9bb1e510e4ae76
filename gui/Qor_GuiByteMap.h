// SPDX-License-Identifier: GPL-3.0-or-later
// 8-bit maps: one byte per pixel, used as coverage or alpha masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/Qor_GuiCustomMap.h"
#include "gui/Qor_GuiMapMemory.h"

// The header followed by a 256-entry grey ramp (entry i is blue i, green i,
// red i, 0).
struct TByteMapBitmapInfo {
  TBitmapInfoHeader Header;
  std::uint32_t Colors[256] = {};
};

class TGuiCustomByteMap : public TGuiCustomMap {
 public:
  TGuiCustomByteMap();

  std::uint8_t* DataPointer() const { return FDataPointer; }
  // Neither checks bounds.
  std::uint8_t* PixelPointer(std::int32_t x, std::int32_t y) const {
    return FDataPointer + x + std::ptrdiff_t{y} * Width();
  }
  std::uint8_t* ScanLine(std::int32_t y) const { return FDataPointer + std::ptrdiff_t{y} * Width(); }
  const TByteMapBitmapInfo& BitmapInfo() const { return *FBitmapInfo; }

  using TGuiCustomMap::PaintTo;
  // As grey pixels.
  void PaintTo(TCanvas& canvas, std::int32_t x, std::int32_t y) override;
  void PaintTo(TCanvas& canvas, const TRect& rect, std::int32_t x, std::int32_t y) override;

  void Clear() override;
  virtual void Clear(std::uint8_t data);
  // Each byte b becomes (b * factor + 128) >> 8.
  virtual void Multiply(std::uint8_t factor);

  // Byte for byte copies of the clipped rows; `alpha` is not used.
  virtual void Draw(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y);
  virtual void Draw(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y, std::int32_t alpha);
  virtual void Draw(const TGuiCustomByteMap& byteMap, std::int32_t alpha);
  virtual void DrawTransparent(const TGuiCustomByteMap& byteMap);
  virtual void DrawTransparent(const TGuiCustomByteMap& byteMap, std::int32_t x, std::int32_t y);

  // The same pixels as the pixel map's primitives, stored plainly; no clipping.
  void FillRect(const TRect& rect, std::uint8_t data);
  void FrameRect(const TRect& rect, std::uint8_t data);
  void Line(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY, std::uint8_t data);
  void HorizontalLine(std::int32_t fromX, std::int32_t toX, std::int32_t y, std::uint8_t data);
  void VerticalLine(std::int32_t x, std::int32_t fromY, std::int32_t toY, std::uint8_t data);

  void Assign(const TGuiCustomByteMap& source);
  void AssignTo(TGuiCustomByteMap& destination) const { destination.Assign(*this); }
  bool Equals(const TGuiCustomByteMap& other) const;

  // A top-down 8-bit BMP with the grey ramp as its colour table.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;
  void ReadData(std::istream& stream) override;
  void WriteData(std::ostream& stream) const override;

 protected:
  void HeightChanged(bool updateNow) override;
  void WidthChanged(bool updateNow) override;
  void UpdateHeaderSize() {
    FBitmapInfo->Header.Width = Width();
    FBitmapInfo->Header.Height = -Height();
  }

  std::uint8_t* FDataPointer = nullptr;
  std::unique_ptr<TByteMapBitmapInfo> FBitmapInfo;
};

class TGuiByteMapMemory : public TGuiMapMemory<TGuiCustomByteMap, std::uint8_t> {
 public:
  TGuiByteMapMemory() = default;
  TGuiByteMapMemory(std::int32_t width, std::int32_t height) { SetSize(width, height); }
};
