// SPDX-License-Identifier: GPL-3.0-or-later
// A picture under construction: premultiplied floating-point colour, so that
// soft shapes stacked on each other keep their gradients without rounding
// until the very end.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/Qor_GuiTypes.h"

class TGuiCustomPixelMap;

// Straight colour, channels 0 to 1.
struct TArtColor {
  float Red = 0;
  float Green = 0;
  float Blue = 0;

  static constexpr TArtColor FromBytes(int Red, int Green, int Blue) {
    constexpr float ByteMaximum = 255;
    return {Red / ByteMaximum, Green / ByteMaximum, Blue / ByteMaximum};
  }
  // From the toolkit's 0x00BBGGRR colours.
  static constexpr TArtColor FromColor(TColor Color) {
    constexpr int ByteBits = 8;
    constexpr int ByteMask = 0xFF;
    return FromBytes(Color & ByteMask, (Color >> ByteBits) & ByteMask, (Color >> (2 * ByteBits)) & ByteMask);
  }
  TArtColor Lighter(float Amount) const;  // towards white; negative towards black
  friend TArtColor Mix(const TArtColor& From, const TArtColor& To, float Amount);
};

// Pixel (X, Y) covers the square from X - 0.5 to X + 0.5: its centre lies on
// whole coordinates, as for the toolkit's thin line.
class TArtworkLayer {
 public:
  TArtworkLayer(int Width, int Height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Puts Color with opacity Alpha (0 to 1) over pixel (X, Y); outside pixels are ignored.
  void Paint(int X, int Y, const TArtColor& Color, float Alpha);
  // Paints every pixel of the area (all of the layer by default) with what
  // Shade says for its centre; opacity 0 skips it.
  using TShader = std::function<float(float X, float Y, TArtColor& Color)>;
  struct TArea {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom excluded
  };
  void PaintArea(const TArea& Area, const TShader& Shade);
  void PaintAll(const TShader& Shade) { PaintArea({0, 0, FWidth, FHeight}, Shade); }
  // Keeps Alpha of what is there: cuts holes.
  void Fade(int X, int Y, float Alpha);
  // The toolkit's map of the same size, straight 8-bit colour.
  void CopyTo(TGuiCustomPixelMap& Map) const;

 private:
  struct TPremultiplied {
    float Red = 0, Green = 0, Blue = 0, Alpha = 0;
  };
  TPremultiplied* At(int X, int Y);

  int FWidth;
  int FHeight;
  std::vector<TPremultiplied> FPixels;
};
