// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every raster: size, change notification, streaming hooks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

#include "platform/Qor_Canvas.h"
#include "common/Qor_Classes.h"
#include "gui/Qor_GuiStreams.h"
#include "gui/Qor_GuiTypes.h"

// The device-independent description of a raster (40 bytes, little-endian
// fields as a bitmap file stores them).
struct TBitmapInfoHeader {
  std::uint32_t Size = 40;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative: rows stored top-down
  std::uint16_t Planes = 1;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0;
  std::uint32_t SizeImage = 0;
  std::int32_t XPelsPerMeter = 0;
  std::int32_t YPelsPerMeter = 0;
  std::uint32_t ClrUsed = 0;
  std::uint32_t ClrImportant = 0;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

class TGuiCustomMap : public TObject {
 public:
  TGuiCustomMap() = default;
  TGuiCustomMap(const TGuiCustomMap&) = delete;
  TGuiCustomMap& operator=(const TGuiCustomMap&) = delete;

  virtual bool IsEmpty() const { return FDataSize == 0; }

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  std::int32_t DataSize() const { return FDataSize; }
  TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  // Stores both and runs SizeChanged when either differs.
  virtual void SetSize(std::int32_t width, std::int32_t height);
  // Changes the size keeping the pixels that fit; no callback fires.
  virtual void Resize(std::int32_t width, std::int32_t height) = 0;
  // Turns the raster by a quarter; no callback fires.
  virtual void Turn(bool counterClockwise) = 0;
  virtual void Clear() = 0;

  // Shows the map on a window's canvas with its top-left corner at (X, Y);
  // the alpha byte is ignored.
  void PaintTo(TCanvas& canvas) { PaintTo(canvas, 0, 0); }
  virtual void PaintTo(TCanvas& canvas, std::int32_t x, std::int32_t y) = 0;
  // Only the part `rect` of the map (cut to the map).
  virtual void PaintTo(TCanvas& canvas, const TRect& rect, std::int32_t x, std::int32_t y) = 0;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnChange(TNotifyEvent event) { FOnChange = event; }
  void SetOnResize(TNotifyEvent event) { FOnResize = event; }

  virtual void LoadFromStream(std::istream& stream) = 0;
  virtual void SaveToStream(std::ostream& stream) const = 0;
  void LoadFromFile(const std::string& fileName);
  // A registered format that handles the file's extension writes it;
  // otherwise the map's own stream format does.
  void SaveToFile(const std::string& fileName) const;

  // The streamed "Data" property: width, height, then the raw block.
  virtual void ReadData(std::istream& stream) = 0;
  virtual void WriteData(std::ostream& stream) const = 0;

 protected:
  // The part of `rect` that lies in the map.
  TRect ClipToMap(const TRect& rect) const;

  virtual void Changed();
  virtual void Resized();
  virtual void SizeChanged();
  virtual void HeightChanged(bool updateNow) = 0;
  virtual void WidthChanged(bool updateNow) = 0;

  // Every size a map accepts has a byte count that fits the 32-bit field.
  static void CheckSize(std::int32_t width, std::int32_t height);

  void StoreSize(std::int32_t width, std::int32_t height) {
    FWidth = width;
    FHeight = height;
  }

  // What every map kind does over its own block of pixels. `block` is the
  // map's own pointer, read again after a new size may have moved it.

  // A registered format that recognises the stream loads it into this map;
  // false when none does.
  bool LoadRegisteredFormat(std::istream& stream);
  bool SameBlock(const TGuiCustomMap& other, const void* block, const void* otherBlock) const;
  // The size, the pixels and both callbacks of `source`; no notification.
  template <class TElement>
  void AssignBlock(const TGuiCustomMap& source, TElement* const& block, const TElement* sourceBlock) {
    SetSize(source.Width(), source.Height());
    if (block && sourceBlock)
      std::memcpy(static_cast<void*>(block), sourceBlock, static_cast<std::size_t>(std::min(FDataSize, source.FDataSize)));
    SetOnChange(source.OnChange());
    SetOnResize(source.OnResize());
  }
  // The "Data" property; OnChange fires even when reading fails.
  template <class TElement>
  void ReadDataBlock(std::istream& stream, TElement* const& block) {
    const TChangedOnExit changed{*this};
    ReadDataSize(stream, sizeof(TElement));
    ReadExact(stream, block, static_cast<std::size_t>(FDataSize));
  }
  void WriteDataBlock(std::ostream& stream, const void* block) const;

  std::int32_t FDataSize = 0;

 private:
  struct TChangedOnExit {
    TGuiCustomMap& Map;
    ~TChangedOnExit() { Map.Changed(); }
  };
  // The streamed width and height, checked against the stream's length
  // before the map takes them.
  void ReadDataSize(std::istream& stream, std::size_t elementSize);

  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnResize;
};
