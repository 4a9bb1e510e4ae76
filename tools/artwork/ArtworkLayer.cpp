// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artwork/ArtworkLayer.h"

#include "gui/Qor_GuiPixelMap.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a picture in floating-point pixels and turns it into an 8-bit map at the end. Shapes
// arrive through PaintArea, which asks a shader about each pixel and blends the answer with Paint,
// while Fade scales down what is already there. CopyTo comes last, since only there are colours
// divided by their alpha and rounded.
constexpr float ByteMaximum = 255;

std::uint8_t ToByte(float Value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(Value, 0.0f, 1.0f) * ByteMaximum));
}

}  // namespace

TArtColor TArtColor::Lighter(float Amount) const {
  // The sign picks the target and its size the share: -0.25 moves a quarter of the way to black.
  return Amount >= 0 ? Mix(*this, {1, 1, 1}, Amount) : Mix(*this, {0, 0, 0}, -Amount);
}

TArtColor Mix(const TArtColor& From, const TArtColor& To, float Amount) {
  return {From.Red + (To.Red - From.Red) * Amount, From.Green + (To.Green - From.Green) * Amount,
          From.Blue + (To.Blue - From.Blue) * Amount};
}

TArtworkLayer::TArtworkLayer(int Width, int Height)
    : FWidth(Width), FHeight(Height), FPixels(static_cast<std::size_t>(Width) * Height) {}

TArtworkLayer::TPremultiplied* TArtworkLayer::At(int X, int Y) {
  // Paint and Fade rely on this null for their bounds check.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return nullptr;
  return &FPixels[static_cast<std::size_t>(Y) * FWidth + X];
}

void TArtworkLayer::Paint(int X, int Y, const TArtColor& Color, float Alpha) {
  TPremultiplied* pixel = At(X, Y);
  Alpha = std::clamp(Alpha, 0.0f, 1.0f);
  if (!pixel || Alpha <= 0) return;
  // Half-opaque white over opaque black gives channels of 0.5 and an alpha of 0.5 + 1 * 0.5 = 1.
  const float keep = 1 - Alpha;
  pixel->Red = Color.Red * Alpha + pixel->Red * keep;
  pixel->Green = Color.Green * Alpha + pixel->Green * keep;
  pixel->Blue = Color.Blue * Alpha + pixel->Blue * keep;
  pixel->Alpha = Alpha + pixel->Alpha * keep;
}

void TArtworkLayer::PaintArea(const TArea& Area, const TShader& Shade) {
  // Clipping the area first keeps Shade from being called for pixels outside the layer.
  for (int y = std::max(Area.Top, 0); y < std::min(Area.Bottom, FHeight); ++y) {
    for (int x = std::max(Area.Left, 0); x < std::min(Area.Right, FWidth); ++x) {
      TArtColor color;
      const float alpha = Shade(static_cast<float>(x), static_cast<float>(y), color);
      if (alpha > 0) Paint(x, y, color, alpha);
    }
  }
}

void TArtworkLayer::Fade(int X, int Y, float Alpha) {
  if (TPremultiplied* pixel = At(X, Y)) {
    const float keep = std::clamp(Alpha, 0.0f, 1.0f);
    *pixel = {pixel->Red * keep, pixel->Green * keep, pixel->Blue * keep, pixel->Alpha * keep};
  }
}

void TArtworkLayer::CopyTo(TGuiCustomPixelMap& Map) const {
  Map.SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y) {
    TPixel32* row = Map.ScanLine(y);
    for (int x = 0; x < FWidth; ++x) {
      const TPremultiplied& pixel = FPixels[static_cast<std::size_t>(y) * FWidth + x];
      // Testing the rounded byte also keeps a zero alpha out of the divisions below.
      const std::uint8_t alpha = ToByte(pixel.Alpha);
      // A pixel with no opacity keeps no colour, so the files compress well.
      if (alpha == 0) {
        row[x] = {};
        continue;
      }
      row[x] = {ToByte(pixel.Blue / pixel.Alpha), ToByte(pixel.Green / pixel.Alpha), ToByte(pixel.Red / pixel.Alpha),
                alpha};
    }
  }
}
