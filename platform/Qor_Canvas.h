// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface of a window, as seen by the raster toolkit.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of 32-bit pixels, bytes blue, green, red, alpha in memory, rows top
// down. The view borrows the block; Stride is the distance between rows in bytes.
struct TPixelBlockView {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::size_t Stride = 0;
  const std::uint8_t* Bits = nullptr;
};

class TCanvas {
 public:
  // Copies the block to the surface with its top-left corner at (X, Y); the
  // alpha byte is ignored. Parts outside the surface are clipped. Nothing
  // happens when the surface is not on screen.
  virtual void DrawPixels(const TPixelBlockView& Block, std::int32_t X, std::int32_t Y) = 0;

 protected:
  ~TCanvas() = default;
};
